#include "apps/common/command_line.h"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iostream>

namespace tools {
namespace {

constexpr int kHelp = 'h';
constexpr int kVersion = 0x100;
constexpr int kFirstOption = 0x200;  // getopt's value for the table's option i: kFirstOption + i
constexpr size_t kUsageWidth = 100;

std::string optionWords(const CommandOption& o) {
    return std::string("--") + o.name + (o.value ? std::string(" ") + o.value : std::string());
}

// The offending word of a refused option, as the user wrote it.
std::string offending(int argc, char** argv, int at) { return at > 0 && at < argc + 1 ? argv[at - 1] : ""; }

int refuse(const CommandLine& line, const std::string& why) {
    std::cerr << line.program << ": " << why << "\n";
    printUsage(line, std::cerr);
    return 2;
}

}  // namespace

const char* programVersion() { return TESSARY_VERSION; }

void printUsage(const CommandLine& line, std::ostream& out) {
    // The synopsis: every option in brackets, wrapped under the program's name.
    const std::string lead = std::string("usage: ") + line.program;
    std::string synopsis = lead;
    size_t lineStart = 0;
    std::vector<std::string> words;
    for (const CommandOption& o : line.options) words.push_back("[" + optionWords(o) + "]");
    if (*line.operands) words.push_back(line.operands);
    for (const std::string& w : words) {
        if (synopsis.size() - lineStart + 1 + w.size() > kUsageWidth) {
            synopsis += "\n";
            lineStart = synopsis.size();
            synopsis += std::string(lead.size(), ' ');
        }
        synopsis += " " + w;
    }
    out << synopsis << "\n";

    // One row per option, the help in a column of its own.
    std::vector<std::pair<std::string, std::string>> rows;
    for (const CommandOption& o : line.options) rows.emplace_back(optionWords(o), o.help);
    rows.emplace_back("-h, --help", "print this and exit");
    rows.emplace_back("--version", "print the version and exit");
    size_t column = 0;
    for (const auto& row : rows) column = std::max(column, row.first.size());
    for (const auto& [left, help] : rows) {
        out << "  " << left << std::string(column - left.size() + 2, ' ');
        for (const char c : help) {
            out << c;
            if (c == '\n') out << std::string(column + 4, ' ');
        }
        out << "\n";
    }
    out << line.notes;
}

std::optional<int> parseCommandLine(const CommandLine& line, int argc, char** argv, std::vector<std::string>& operands) {
    std::vector<option> longs;
    for (size_t i = 0; i < line.options.size(); ++i)
        longs.push_back({line.options[i].name, line.options[i].value ? required_argument : no_argument, nullptr,
                         kFirstOption + static_cast<int>(i)});
    longs.push_back({"help", no_argument, nullptr, kHelp});
    longs.push_back({"version", no_argument, nullptr, kVersion});
    longs.push_back({nullptr, 0, nullptr, 0});
    const auto nameOf = [&](int value) {
        if (value == kHelp) return std::string("--help");
        if (value == kVersion) return std::string("--version");
        if (value >= kFirstOption && value < kFirstOption + static_cast<int>(line.options.size()))
            return std::string("--") + line.options[static_cast<size_t>(value - kFirstOption)].name;
        return "-" + std::string(1, static_cast<char>(value));
    };

    // '+': stop at the first operand, which is taken here, so options may come after it with
    // the same result under glibc and musl (the web build); ':': a missing value is told apart.
    // optind 0 starts afresh under glibc and musl alike (tests read several command lines).
    opterr = 0;
    optind = 0;
    while (std::max(optind, 1) < argc) {
        const int before = std::max(optind, 1);
        const int got = getopt_long(argc, argv, "+:h", longs.data(), nullptr);
        if (got == -1) {
            if (optind > before) {  // "--": everything after it is an operand
                for (; optind < argc; ++optind) operands.emplace_back(argv[optind]);
                break;
            }
            operands.emplace_back(argv[optind++]);
            continue;
        }
        if (got == kHelp) {
            printUsage(line, std::cout);
            return 0;
        }
        if (got == kVersion) {
            std::cout << line.program << " " << programVersion() << "\n";
            return 0;
        }
        if (got == ':') return refuse(line, "option '" + nameOf(optopt) + "' needs a value");
        if (got == '?') {
            if (optopt >= kFirstOption || optopt == kHelp || optopt == kVersion)
                return refuse(line, "option '" + nameOf(optopt) + "' takes no value");
            if (optopt != 0) return refuse(line, "unknown option '-" + std::string(1, static_cast<char>(optopt)) + "'");
            return refuse(line, "unknown option '" + offending(argc, argv, optind) + "'");
        }
        const CommandOption& o = line.options[static_cast<size_t>(got - kFirstOption)];
        std::string why;
        if (!o.take(o.value ? optarg : nullptr, why)) return refuse(line, why);
    }
    if (operands.size() > line.maxOperands) return refuse(line, "unexpected argument '" + operands[line.maxOperands] + "'");
    return std::nullopt;
}

bool wholeNumberOption(const char* name, const char* text, unsigned long long least, unsigned long long most,
                       unsigned long long& out, std::string& why) {
    const char* end = text + std::strlen(text);
    unsigned long long value = 0;
    const auto [ptr, ec] = std::from_chars(text, end, value);
    if (ec == std::errc() && ptr == end && ptr != text && value >= least && value <= most) {
        out = value;
        return true;
    }
    why = std::string("--") + name + " takes a whole number from " + std::to_string(least) +
          (most == kNoUpperBound ? std::string(" up") : " to " + std::to_string(most)) + ", not '" + text + "'";
    return false;
}

}  // namespace tools
