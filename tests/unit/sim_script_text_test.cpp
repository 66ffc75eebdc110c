// The scenario runner's text edges: script lines, decimal numbers, echoed words, dump strings.
#include <gtest/gtest.h>

#include <sstream>

#include "apps/sim/json.h"
#include "apps/sim/script_text.h"

using namespace script_text;

// Feeds tables of literal text to the script_text helpers and to JsonWriter and compares each
// result with a written expectation. The number parsers are checked for their value and for what
// they refuse, while readLine and takesShot consume an in-memory stream. The last test sends one
// raw string through both printable and JsonWriter, because the two outputs escape differently.
TEST(ScriptText, NumbersAreDecimalOnly) {
    const struct {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"16", true, 16},      {"-0.5", true, -0.5},   {"0.0166667", true, 0.0166667}, {"1000000", true, 1e6},
        {"0x10", false, 0},    {"1e5", false, 0},      {"inf", false, 0},              {"nan", false, 0},
        {"1000001", false, 0}, {".5", false, 0},       {"5.", false, 0},               {"+3", false, 0},
        {"1.2.3", false, 0},   {"", false, 0},         {"-", false, 0},                {" 3", false, 0},
    };
    for (const auto& c : cases) {
        // No case expects -99, so a parser that returned true without writing v would fail the
        // comparison below. After a refusal v is not checked.
        double v = -99;
        EXPECT_EQ(parseNumber(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
    int n = 0;
    EXPECT_TRUE(parseInt("-3", n));
    EXPECT_EQ(n, -3);
    // A fraction is refused even when it is whole, as in "3.0", and 99999999999 does not fit a
    // 32-bit int, so overflow has to return false.
    for (const char* bad : {"0x10", "3.0", "", "99999999999", "+1"}) EXPECT_FALSE(parseInt(bad, n)) << bad;
}

TEST(ScriptText, LinesAreReadOneAtATimeWithABound) {
    std::istringstream in("start\r\nwait 1\n" + std::string(kMaxLineLength, 'x') + "\ndump\nlast");
    std::string line;
    EXPECT_EQ(readLine(in, line), LineRead::Line);
    EXPECT_EQ(line, "start");
    EXPECT_EQ(readLine(in, line), LineRead::Line);
    EXPECT_EQ(line, "wait 1");
    EXPECT_EQ(readLine(in, line), LineRead::Line) << "a line of exactly the limit is a line";
    EXPECT_EQ(line.size(), kMaxLineLength);
    EXPECT_EQ(readLine(in, line), LineRead::Line);
    EXPECT_EQ(line, "dump");
    EXPECT_EQ(readLine(in, line), LineRead::Line);
    EXPECT_EQ(line, "last") << "a last line without a newline counts";
    EXPECT_EQ(readLine(in, line), LineRead::End);
}

// Bytes without a newline, as from /dev/zero; it counts what has been taken from it and
// ends only far past the limit, so a reader that waits for a newline reads all of it.
class EndlessLine : public std::streambuf {
public:
    size_t taken = 0;

protected:
    int_type underflow() override { return taken < kEnd ? 'x' : traits_type::eof(); }
    int_type uflow() override { return taken < kEnd ? (++taken, 'x') : traits_type::eof(); }

private:
    static constexpr size_t kEnd = 16 * kMaxLineLength;
};

TEST(ScriptText, ALineWithoutEndIsTooLongAsSoonAsItPassesTheLimit) {
    EndlessLine bytes;
    std::istream in(&bytes);
    std::string line;
    EXPECT_EQ(readLine(in, line), LineRead::TooLong);
    EXPECT_LE(bytes.taken, kMaxLineLength + 1) << "read on past the limit";
    EXPECT_LE(line.size(), kMaxLineLength);
}

TEST(ScriptText, AShotAnywhereInAScriptIsFound) {
    const struct {
        std::string script;
        bool shot;
    } cases[] = {
        {"start\nwait 1\nshot a.png\n", true},
        {"start\nwait 1\nshot a.png", true},           // a last line without a newline
        {"  \tshot a.png  # the board\r\n", true},     // blanks around, a comment after
        {"start\nshot a.png\n" + std::string(kMaxLineLength + 10, 'x') + "\n", true},
        {"start\n" + std::string(kMaxLineLength + 10, 'x') + "\nshot a.png\n", false},  // never reached
        {"start\n# shot a.png\nwait 1\n", false},     // commented out
        {"start\nwait 1 # shot a.png\n", false},
        {"screenshot a.png\nshots a.png\n", false},
        {"start\ndump shot\n", false},                 // a word, not the command
        {"", false},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.script);
        EXPECT_EQ(takesShot(in), c.shot) << c.script;
    }
    EXPECT_EQ(commandWords("drag 1 6 1 # right"), (std::vector<std::string>{"drag", "1", "6", "1"}));
}

TEST(ScriptText, EchoedWordsAndDumpStringsAreSafeText) {
    const struct {
        std::string raw, printed, json;
    } cases[] = {
        {"tap Button", "tap Button", "\"tap Button\""},
        {"a\x1b[2Jb", "a\\x1b[2Jb", "\"a\\u001b[2Jb\""},
        {"bell\x07", "bell\\x07", "\"bell\\u0007\""},
        {"caf\xc3\xa9", "caf\xc3\xa9", "\"caf\xc3\xa9\""},                   // well-formed UTF-8 stays
        {"bad\xff\xfe", "bad\xef\xbf\xbd\xef\xbf\xbd", "\"bad\xef\xbf\xbd\xef\xbf\xbd\""},  // each byte a U+FFFD
        {"cut\xe2\x82", "cut\xef\xbf\xbd\xef\xbf\xbd", "\"cut\xef\xbf\xbd\xef\xbf\xbd\""},
        {"quote\"\\", "quote\"\\", "\"quote\\\"\\\\\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(printable(c.raw), c.printed) << c.raw;
        JsonWriter j;
        j.value(c.raw);
        EXPECT_EQ(j.str(), c.json) << c.raw;
    }
}
