// Opening addresses on the desktop: one argument to the handler, no shell, only web and
// store addresses.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/backends/session_bus.h"
#include "engine/backends/xdg_open_url_opener.h"
#include "log_capture.h"

using engine::XdgOpenUrlOpener;

namespace {

// Runs the opener against a shell script standing in for the desktop handler. SetUp writes the
// script into a fresh folder, the opener starts it with an address, and the script leaves its
// arguments in a file there, which received() polls for and reads. Refusals are checked by the
// captured log lines and by that file staying absent.
class UrlOpenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tessary-open-XXXXXX";
        // mkdtemp overwrites the X's in place, so the pattern must be a writable array and not a
        // string literal.
        folder = mkdtemp(pattern);
        // A stand-in handler that writes down how many arguments it got and each one.
        program = folder + "/fake-open";
        // The script writes to args.tmp and renames it when done, so a reader that sees args finds
        // it complete.
        std::ofstream(program) << "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > \"" << folder
                               << "/args.tmp\"\nmv \"" << folder << "/args.tmp\" \"" << folder << "/args\"\n";
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    }
    void TearDown() override {
        std::filesystem::remove_all(folder);
    }
    // What the handler wrote, waiting for it to run (it is not waited for by the opener).
    std::string received() {
        // Gives up after 500 waits of 10 ms, about 5 s; the text is then empty and the comparison
        // fails.
        for (int i = 0; i < 500 && !std::filesystem::exists(folder + "/args"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(folder + "/args");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string folder, program;
    LogCapture logs;
};

TEST_F(UrlOpenerTest, TheAddressIsOneArgumentAndNothingInItRuns) {
    XdgOpenUrlOpener opener(program);
    // A shell would expand ${IFS} to a separator, so the address carries a runnable command
    // without a literal space, which openUrl refuses.
    const std::string url = "https://example.com/a?b=1&c=$(touch${IFS}" + folder + "/pwned);d=`id`|e>f";
    ASSERT_TRUE(opener.openUrl(url));
    EXPECT_EQ(received(), "1\n" + url + "\n");
    EXPECT_FALSE(std::filesystem::exists(folder + "/pwned"));
}

TEST_F(UrlOpenerTest, OnlyWebAndStoreAddressesAreHandedOn) {
    XdgOpenUrlOpener opener(program);
    for (const char* bad : {"file:///etc/passwd", "--help", "-x https://example.com", "javascript:alert(1)", "https://",
                            "https://example.com/a b", "https://example.com/\n-x", ""}) {
        logs.lines.clear();
        EXPECT_FALSE(opener.openUrl(bad)) << bad;
        EXPECT_EQ(logs.lines.size(), 1u) << bad;
    }
    EXPECT_FALSE(std::filesystem::exists(folder + "/args")) << "the handler never ran";
    // Only the address check is called here, so no handler starts.
    for (const char* good : {"https://example.com/", "http://example.com/x", "market://details?id=app.tessary"})
        EXPECT_TRUE(XdgOpenUrlOpener::isOpenableAddress(good)) << good;
}

TEST_F(UrlOpenerTest, AMissingHandlerIsReportedNotFatal) {
    XdgOpenUrlOpener opener(folder + "/no-such-program");
    EXPECT_FALSE(opener.openUrl("https://example.com/"));
    ASSERT_EQ(logs.lines.size(), 1u);
    EXPECT_NE(logs.lines[0].find("no-such-program"), std::string::npos);
}

}  // namespace

// Without a session bus the game tells its libraries there is none (so none starts one),
// and the handlers it starts see the environment the game was started with; a bus that is
// there is left as it is, for the game and for them.
TEST_F(UrlOpenerTest, TheHandlerSeesTheSessionBusAsTheGameWasStarted) {
    namespace bus = engine::session_bus;
    const char* kVariable = "DBUS_SESSION_BUS_ADDRESS";
    const char* was = std::getenv(kVariable);
    const std::string saved = was ? was : "";
    const std::string script = folder + "/env-open";
    std::ofstream(script) << "#!/bin/sh\necho \"${DBUS_SESSION_BUS_ADDRESS-unset}\" > \"" << folder << "/args.tmp\"\nmv \"" << folder
                          << "/args.tmp\" \"" << folder << "/args\"\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    struct Case {
        const char* started;  // the variable as the game was started; null: not set
        const char* inGame;
        const char* handler;
    };
    const Case cases[] = {
        {nullptr, bus::kNoBus, "unset"},
        {"", bus::kNoBus, "unset"},
        {"unix:path=/run/user/1000/bus", "unix:path=/run/user/1000/bus", "unix:path=/run/user/1000/bus"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.started ? c.started : "(not set)");
        if (c.started) ::setenv(kVariable, c.started, 1);
        else ::unsetenv(kVariable);
        bus::startNone();
        EXPECT_STREQ(std::getenv(kVariable), c.inGame);
        std::filesystem::remove(folder + "/args");
        ASSERT_TRUE(XdgOpenUrlOpener(script).openUrl("https://example.com/"));
        EXPECT_EQ(received(), std::string(c.handler) + "\n");
    }
    if (was) ::setenv(kVariable, saved.c_str(), 1);
    else ::unsetenv(kVariable);
}
