// The programs' shared command-line reader: options in either form and any order with the
// operands, `--`, and every kind of bad option answered with status 2 and the usage.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "apps/common/command_line.h"

namespace {

struct Parsed {
    std::optional<int> status;
    std::vector<std::string> operands;
    std::string seed = "-", dir = "-";
    bool pretty = false;
    std::string out, err;
};

Parsed parse(std::vector<std::string> words) {
    Parsed p;
    const tools::CommandLine line{
        .program = "prog",
        .options =
            {
                {"seed", "N", "a number",
                 [&](const char* v, std::string& why) {
                     unsigned long long n = 0;
                     if (!tools::wholeNumberOption("seed", v, 0, 9, n, why)) return false;
                     p.seed = std::to_string(n);
                     return true;
                 }},
                {"data-dir", "DIR", "a folder\non two lines",
                 [&](const char* v, std::string&) {
                     p.dir = v;
                     return true;
                 }},
                {"pretty", nullptr, "a flag",
                 [&](const char*, std::string&) {
                     p.pretty = true;
                     return true;
                 }},
            },
        .operands = "[FILE]",
        .maxOperands = 1,
    };
    words.insert(words.begin(), "prog");
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    std::ostringstream out, err;
    std::streambuf* oldOut = std::cout.rdbuf(out.rdbuf());
    std::streambuf* oldErr = std::cerr.rdbuf(err.rdbuf());
    p.status = tools::parseCommandLine(line, static_cast<int>(words.size()), argv.data(), p.operands);
    std::cout.rdbuf(oldOut);
    std::cerr.rdbuf(oldErr);
    p.out = out.str();
    p.err = err.str();
    return p;
}

TEST(CommandLine, OptionsInEitherFormAndAnyOrderWithTheOperands) {
    const struct {
        std::vector<std::string> words;
        std::string seed, dir;
        bool pretty;
        std::vector<std::string> operands;
    } cases[] = {
        {{"--seed", "3", "--data-dir", "d"}, "3", "d", false, {}},
        {{"--seed=3", "--data-dir=d"}, "3", "d", false, {}},
        {{"--data-dir=a=b"}, "-", "a=b", false, {}},             // only the first '=' splits
        {{"--data-dir="}, "-", "", false, {}},                   // an empty value is a value
        {{"--data-dir", "--pretty"}, "-", "--pretty", false, {}},  // the next word, whatever it is
        {{"file", "--seed", "4", "--pretty"}, "4", "-", true, {"file"}},
        {{"-", "--pretty"}, "-", "-", true, {"-"}},               // "-" is an operand
        {{"--pretty", "--", "--seed"}, "-", "-", true, {"--seed"}},
        {{"--pre", "--se=1"}, "1", "-", true, {}},               // getopt_long's unambiguous prefixes
        {{"--seed", "1", "--seed", "2"}, "2", "-", false, {}},   // the last one wins
    };
    for (const auto& c : cases) {
        const Parsed p = parse(c.words);
        const std::string what = ::testing::PrintToString(c.words);
        EXPECT_FALSE(p.status.has_value()) << what << ": " << p.err;
        EXPECT_EQ(p.seed, c.seed) << what;
        EXPECT_EQ(p.dir, c.dir) << what;
        EXPECT_EQ(p.pretty, c.pretty) << what;
        EXPECT_EQ(p.operands, c.operands) << what;
        EXPECT_EQ(p.err, "") << what;
    }
}

TEST(CommandLine, ABadOptionIsOneLineThenTheUsageAndStatusTwo) {
    const struct {
        std::vector<std::string> words;
        std::string line;
    } cases[] = {
        {{"--nope"}, "prog: unknown option '--nope'"},
        {{"--nope=1"}, "prog: unknown option '--nope=1'"},
        {{"-x"}, "prog: unknown option '-x'"},
        {{"--seed"}, "prog: option '--seed' needs a value"},
        {{"--pretty=yes"}, "prog: option '--pretty' takes no value"},
        {{"--version=2"}, "prog: option '--version' takes no value"},
        {{"--seed=10"}, "prog: --seed takes a whole number from 0 to 9, not '10'"},
        {{"--seed", "-1"}, "prog: --seed takes a whole number from 0 to 9, not '-1'"},
        {{"--seed", " 1"}, "prog: --seed takes a whole number from 0 to 9, not ' 1'"},
        {{"--seed="}, "prog: --seed takes a whole number from 0 to 9, not ''"},
        {{"a", "b"}, "prog: unexpected argument 'b'"},
        {{"--", "a", "-b"}, "prog: unexpected argument '-b'"},
    };
    for (const auto& c : cases) {
        const Parsed p = parse(c.words);
        const std::string what = ::testing::PrintToString(c.words);
        EXPECT_EQ(p.status, 2) << what;
        EXPECT_EQ(p.err.substr(0, p.err.find('\n')), c.line) << what;
        EXPECT_EQ(p.err.find("\nusage: prog [--seed N] [--data-dir DIR] [--pretty] [FILE]\n"), c.line.size()) << what << p.err;
        EXPECT_EQ(p.out, "") << what;
    }
}

TEST(CommandLine, HelpAndVersionGoToStandardOutputAndEndTheRun) {
    const Parsed help = parse({"--seed", "1", "-h", "--nope"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out,
              "usage: prog [--seed N] [--data-dir DIR] [--pretty] [FILE]\n"
              "  --seed N        a number\n"
              "  --data-dir DIR  a folder\n"
              "                  on two lines\n"
              "  --pretty        a flag\n"
              "  -h, --help      print this and exit\n"
              "  --version       print the version and exit\n");
    EXPECT_EQ(parse({"--help"}).out, help.out);
    const Parsed version = parse({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("prog ") + tools::programVersion() + "\n");
    EXPECT_NE(std::string(tools::programVersion()), "");
}

}  // namespace
