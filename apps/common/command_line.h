// Command lines as Linux programs take them: long options through getopt_long, both
// `--opt value` and `--opt=value`, -h/--help and --version, operands before or after the
// options (`--` ends the options), and a bad option answered with the usage and status 2.
// A program lists its options in one table; the usage is made from it.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tools {

// The build's version: TESSARY_VERSION in cmake/settings.cmake.
const char* programVersion();

struct CommandOption {
    const char* name;   // without the leading "--"
    const char* value;  // the value's name in the usage ("N", "DIR"); nullptr for a flag
    const char* help;   // what it does; '\n' goes on in the help column of the next line
    // Takes the value (nullptr for a flag); false refuses it, with `why` saying why in
    // words that name the option ("--seed takes ...").
    std::function<bool(const char* value, std::string& why)> take;
};

struct CommandLine {
    const char* program;             // the name messages start with: "tessary-sim"
    std::vector<CommandOption> options;
    const char* operands = "";       // after the options in the synopsis: "[SCRIPT]"
    size_t maxOperands = 0;
    const char* notes = "";          // lines after the options' list, each ending in '\n'
};

// The synopsis, every option with its help (--help and --version too), then the notes.
void printUsage(const CommandLine& line, std::ostream& out);

// Reads argv against the table, calling each option's `take` in the order given, and puts
// the operands in `operands`. Nothing when the program goes on; else its exit status:
// 0 after --help (the usage) or --version (one line) on standard output, 2 after an unknown
// option, a missing or refused value or one operand too many (one line saying which, then
// the usage, on standard error).
std::optional<int> parseCommandLine(const CommandLine& line, int argc, char** argv, std::vector<std::string>& operands);

// Option values that several programs read. Each fails with "--NAME takes ..., not 'TEXT'".
// A decimal whole number from `least` to `most`, nothing else (no sign, no spaces, no hex);
// a `most` of kNoUpperBound is said as "from LEAST up".
constexpr unsigned long long kNoUpperBound = ~0ull;
bool wholeNumberOption(const char* name, const char* text, unsigned long long least, unsigned long long most,
                       unsigned long long& out, std::string& why);

}  // namespace tools
