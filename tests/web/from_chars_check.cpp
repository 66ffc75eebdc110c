// The web build's floating-point from_chars (engine/backends/web/libcxx_compat.h) against the
// standard's rules, as libstdc++ applies them natively: what is taken, what is refused, and
// the value. Built for node by the web build; exit 1 on the first difference.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace {

struct Case {
    const char* text;
    std::chars_format format;
    std::errc error;
    int taken;  // characters consumed (0 when refused)
    double value;
};

constexpr auto general = std::chars_format::general;
constexpr auto fixed = std::chars_format::fixed;
constexpr auto scientific = std::chars_format::scientific;
constexpr std::errc ok{};
constexpr std::errc invalid = std::errc::invalid_argument;
constexpr std::errc range = std::errc::result_out_of_range;

const Case kCases[] = {
    {"1.5", general, ok, 3, 1.5},
    {"-0.25", general, ok, 5, -0.25},
    {"42", general, ok, 2, 42},
    {".5", general, ok, 2, 0.5},
    {"5.", general, ok, 2, 5},
    {"1e3", general, ok, 3, 1000},
    {"1E-2", general, ok, 4, 0.01},
    {"1e", general, ok, 1, 1},        // a bare exponent mark is not part of the number
    {"1e+", general, ok, 1, 1},
    {"1e3", fixed, ok, 1, 1},         // fixed takes no exponent
    {"2.5e1", scientific, ok, 5, 25},
    {"2.5", scientific, invalid, 0, 0},  // scientific needs one
    {"+1", general, invalid, 0, 0},   // no leading plus
    {" 1", general, invalid, 0, 0},   // no leading space
    {"", general, invalid, 0, 0},
    {"-", general, invalid, 0, 0},
    {".", general, invalid, 0, 0},
    {"abc", general, invalid, 0, 0},
    {"0x10", general, ok, 1, 0},      // no hex prefix in general
    {"12abc", general, ok, 2, 12},
    {"1.2.3", general, ok, 3, 1.2},
    {"inf", general, ok, 3, INFINITY},
    {"-Infinity", general, ok, 9, -INFINITY},
    {"1e400", general, range, 5, 0},
    {"2e308", general, range, 5, 0},
    {"1e-400", general, range, 6, 0},   // underflows to zero
    {"1e-310", general, ok, 6, 1e-310}, // subnormal, taken
    {"4.9e-324", general, ok, 8, 4.9e-324},
    {"0.1", general, ok, 3, 0.1},
    {"1.7833333", fixed, ok, 9, 1.7833333},
    {"82.08", general, ok, 5, 82.08},
};

}  // namespace

int main() {
    int failed = 0;
    for (const Case& c : kCases) {
        double value = 0;
        const char* end = c.text + std::strlen(c.text);
        const auto [ptr, ec] = std::from_chars(c.text, end, value, c.format);
        const int taken = static_cast<int>(ptr - c.text);
        const bool valueOk = ec != ok || (std::isinf(c.value) ? value == c.value : value == c.value);
        if (ec != c.error || taken != c.taken || !valueOk) {
            std::printf("FAIL from_chars(\"%s\"): error %d taken %d value %.17g; expected error %d taken %d value %.17g\n",
                        c.text, static_cast<int>(ec), taken, value, static_cast<int>(c.error), c.taken, c.value);
            failed = 1;
        }
    }
    float f = 0;
    const char* text = "0.1";
    std::from_chars(text, text + 3, f);
    if (f != 0.1f) {
        std::printf("FAIL from_chars(\"0.1\") as float: %.9g\n", static_cast<double>(f));
        failed = 1;
    }
    std::printf("from_chars: %zu cases %s\n", sizeof kCases / sizeof kCases[0], failed ? "with differences" : "as the standard says");
    return failed;
}
