// Tests for engine::SettingsStore: persistence, batches, crash safety, corrupt, unreadable and
// oversized files, non-regular files, and the data folder.
#include "engine/settings_store.h"

#include "log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using engine::SettingsStore;
using Kind = SettingsStore::Kind;

// Any app name will do; it is the file's first line.
const std::string kAppName = "demo";
// The first line of a settings file, with the app name and the format number. It must stay below
// kAppName, because globals in one source file are initialised in the order of their definitions.
const std::string kHeader = "# " + kAppName + " settings 1\n";

// Owns a fresh folder for one test and deletes it with its contents at the end of the scope. If
// the folder cannot be made, the test is marked as failed and path_ stays empty, which tells the
// destructor that there is nothing to remove.
class TempDir {
public:
    TempDir() {
        // mkdtemp writes the final name over the six X characters, so this must be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/tessary-settings-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        if (made == nullptr) {
            ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
            return;
        }
        path_ = made;
    }
    ~TempDir() {
        if (path_.empty()) return;
        // The error_code forms are used throughout so that no exception can leave the destructor.
        std::error_code ec;
        // Tests may leave read-only folders behind; make everything removable first.
        for (auto it = fs::recursive_directory_iterator(path_, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            // Deleting an entry needs write permission on its folder. The iterator enters a folder
            // when it is advanced, so the mode is changed before the walk goes inside.
            if (it->is_directory(ec)) ::chmod(it->path().c_str(), 0755);
        }
        fs::remove_all(path_, ec);
    }
    // A copy would delete the same folder a second time, possibly while the other owner still uses
    // it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    // Only builds the path and creates nothing; the name may have several levels, such as
    // "nested/deeper".
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Returns void because ASSERT_TRUE needs that. A failed assertion leaves this helper only, and the
// calling test goes on, marked as failed.
void writeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    ASSERT_TRUE(out.good()) << path;
}

// A file that cannot be opened gives nullopt, which differs from an empty file's "". Comparing the
// result with an expected text therefore also fails when the file is missing.
std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Names in `folder` that contain `marker` (".corrupt-", ".tmp-").
std::vector<std::string> namesWith(const std::string& folder, const std::string& marker) {
    std::vector<std::string> names;
    std::error_code ec;
    // With an error code, a folder that cannot be opened yields an empty range, so the result is
    // an empty list and not an exception.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.find(marker) != std::string::npos) names.push_back(name);
    }
    return names;
}

// ---------------------------------------------------------------------------------------------

TEST(SettingsStore, RoundTripsIntsFlagsAndOddKeysAcrossReopen) {
    TempDir dir;
    // Parents of the folder are missing on first start.
    const std::string folder = dir / "nested/deeper";

    // The keys use the characters that the line format needs for itself, such as space, percent
    // sign and line break, and also bytes that are not valid UTF-8. The explicit length 8 keeps
    // the zero byte, where a plain C string would end.
    const std::vector<std::pair<std::string, SettingsStore::Value>> entries = {
        {"volume", {Kind::Int, 70}},
        {"zero", {Kind::Int, 0}},
        {"lowest", {Kind::Int, INT_MIN}},
        {"highest", {Kind::Int, INT_MAX}},
        {"fullscreen", {Kind::Bool, 1}},
        {"vsync", {Kind::Bool, 0}},
        {"with space", {Kind::Int, -3}},
        {"a=b", {Kind::Int, 4}},
        {"100%", {Kind::Bool, 1}},
        {"%41", {Kind::Int, 5}},  // must not come back as "A"
        {"A", {Kind::Int, 6}},
        {"caf\xc3\xa9 \xe2\x9c\x93", {Kind::Int, 7}},
        {"line\nbreak", {Kind::Int, 8}},
        {"tab\there\r", {Kind::Bool, 0}},
        {std::string("nul\0byte", 8), {Kind::Int, 9}},
        {"\xff\x80", {Kind::Int, 10}},
        {"int x 1", {Kind::Int, 11}},  // looks like a whole line
        {"", {Kind::Int, 12}},
    };

    std::map<std::string, SettingsStore::Value> expected;
    {
        // Must exist before the store, so that messages logged while the store opens are collected
        // as well.
        LogCapture logs;
        SettingsStore store(folder, kAppName);
        EXPECT_EQ(store.filePath(), folder + "/settings.txt");
        EXPECT_TRUE(store.all().empty());
        EXPECT_EQ(store.getInt("volume", 42), 42);
        // Asked with both defaults, since a fixed answer would pass one of the two.
        EXPECT_TRUE(store.getBool("volume", true));
        EXPECT_FALSE(store.getBool("volume", false));

        for (const auto& [key, value] : entries) {
            if (value.kind == Kind::Int) {
                store.setInt(key, value.value);
            } else {
                store.setBool(key, value.value != 0);
            }
            expected[key] = value;
        }
        // Changing only the kind is a change that has to reach the file.
        store.setInt("switch", 1);
        store.setBool("switch", true);
        expected["switch"] = {Kind::Bool, 1};
        // A later value replaces an earlier one.
        store.setInt("volume", 71);
        expected["volume"] = {Kind::Int, 71};

        EXPECT_EQ(store.all(), expected);
        store.flush();
        EXPECT_TRUE(logs.lines.empty()) << logs.text();
    }

    LogCapture logs;
    SettingsStore reopened(folder, kAppName);
    EXPECT_TRUE(logs.lines.empty()) << logs.text();
    EXPECT_EQ(reopened.all(), expected);
    EXPECT_TRUE(namesWith(folder, ".tmp-").empty());

    // Reading across kinds.
    EXPECT_TRUE(reopened.getBool("volume", false));
    EXPECT_FALSE(reopened.getBool("zero", true));
    EXPECT_TRUE(reopened.getBool("lowest", false));
    EXPECT_EQ(reopened.getInt("fullscreen", 5), 1);
    EXPECT_EQ(reopened.getInt("vsync", 5), 0);
    EXPECT_EQ(reopened.getInt("never written", -8), -8);
}

// Other tools and people read this file, so its exact text is part of the contract.
TEST(SettingsStore, WritesSortedReadableTextFile) {
    TempDir dir;
    SettingsStore store(dir.path(), kAppName);
    store.setInt("music volume", 70);
    store.setBool("fullscreen", true);
    store.setBool("a=b%", false);
    store.setInt("caf\xc3\xa9", -12);
    // Lines are sorted by key, not by kind or by the order of the calls. Characters outside the
    // plain set are written as a percent sign and two hex digits: = is %3D, % is %25, a space is
    // %20, and é takes two escapes for its two UTF-8 bytes.
    EXPECT_EQ(readFile(store.filePath()), kHeader +
                                              "bool a%3Db%25 false\n"
                                              "int caf%C3%A9 -12\n"
                                              "bool fullscreen true\n"
                                              "int music%20volume 70\n");
}

TEST(SettingsStore, IgnoresAndRemovesLeftoverTemporaryFiles) {
    TempDir dir;
    writeFile(dir / "settings.txt", kHeader + "int a 5\n");

    // A pid that surely belongs to no process: a child that has already been reaped.
    const pid_t dead = ::fork();
    ASSERT_GE(dead, 0);
    // The child is a copy of the whole test process. _exit ends it without running exit handlers
    // or flushing output buffers it inherited, which would print test output twice.
    if (dead == 0) ::_exit(0);
    // Until it is reaped, an ended child still occupies its pid and would look alive to a check by
    // pid.
    ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);

    const std::string deadTemp = "settings.txt.tmp-" + std::to_string(dead);
    // This process is not writing at the moment, so a file under its own pid can only stem from an
    // earlier process that had the same number.
    const std::string ownTemp = "settings.txt.tmp-" + std::to_string(::getpid());
    const std::string oddTemp = "settings.txt.tmp-garbage";
    // Still being written by a live process: must not be pulled from under it.
    const std::string liveTemp = "settings.txt.tmp-" + std::to_string(::getppid());
    for (const auto& name : {deadTemp, ownTemp, oddTemp, liveTemp}) {
        // The content differs from the real file and breaks off in the middle of a line. If the
        // store read one of these files by mistake, "a" would be 9 or the file would count as
        // damaged.
        writeFile(dir / name, kHeader + "int a 9\nint b");
    }

    LogCapture logs;
    SettingsStore store(dir.path(), kAppName);
    EXPECT_TRUE(logs.lines.empty()) << logs.text();
    EXPECT_EQ(store.getInt("a", 0), 5);
    // One entry means that nothing of "b" came in from the temporary files.
    EXPECT_EQ(store.all().size(), 1u);
    EXPECT_FALSE(fs::exists(dir / deadTemp));
    EXPECT_FALSE(fs::exists(dir / ownTemp));
    EXPECT_FALSE(fs::exists(dir / oddTemp));
    EXPECT_TRUE(fs::exists(dir / liveTemp));
}

// ---------------------------------------------------------------------------------------------

// Reads the child's confirmed indices; gives up after a generous timeout so a stuck child
// fails the test instead of hanging it.
class IndexPipe {
public:
    // Takes over the descriptor and closes it in the destructor, so the caller must not close it.
    explicit IndexPipe(int fd) : fd_(fd) {}
    ~IndexPipe() { ::close(fd_); }
    IndexPipe(const IndexPipe&) = delete;
    IndexPipe& operator=(const IndexPipe&) = delete;

    // False at end of stream or on timeout (then timedOut() is true).
    bool next(int& index) {
        // A read can return a part of an int or many of them at once. The bytes gather in pending_
        // until one whole int is there, and any rest is kept for the next call.
        while (pending_.size() < sizeof index) {
            pollfd pfd{fd_, POLLIN, 0};
            // The 30 seconds apply to each wait, not to the whole stream, so a slow child that
            // keeps sending is not cut off.
            const int ready = ::poll(&pfd, 1, 30000);
            if (ready < 0 && errno == EINTR) continue;
            // 0 is a timeout and a negative value is a poll error; both are reported as timed out.
            // An interrupted call was already sent round the loop again above.
            if (ready <= 0) {
                timedOut_ = true;
                return false;
            }
            char buffer[4096];
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            // 0 is the end of the stream, which comes only after every copy of the write end is
            // closed.
            if (n <= 0) return false;
            pending_.append(buffer, static_cast<size_t>(n));
        }
        // Copied byte by byte, because the string's buffer holds raw bytes and not int objects.
        std::memcpy(&index, pending_.data(), sizeof index);
        pending_.erase(0, sizeof index);
        return true;
    }
    bool timedOut() const { return timedOut_; }

private:
    int fd_;
    std::string pending_;
    bool timedOut_ = false;
};

// Kills and reaps the child even when an assertion leaves the test early.
class ChildGuard {
public:
    // Takes charge of a running child. The test must create it right after the fork, before any
    // assertion that could leave the test.
    explicit ChildGuard(pid_t pid) : pid_(pid) {}
    ~ChildGuard() {
        if (pid_ > 0) killAndReap();
    }
    ChildGuard(const ChildGuard&) = delete;
    ChildGuard& operator=(const ChildGuard&) = delete;
    // Returns the raw wait status. If the child has already ended by itself, the signal has no
    // effect and the status still tells how it ended, so the caller has to allow for both cases.
    int killAndReap() {
        ::kill(pid_, SIGKILL);
        int status = 0;
        // Repeats the wait only when a signal interrupted it.
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        // After reaping, the system may give the number to another process, so it is forgotten
        // here and the destructor sends no second kill.
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_;
};

// The round is part of the key, so each round adds new keys and leaves those of earlier rounds to
// be checked again. Round 3, index 17 is "r3-k17", the form that the sscanf below takes apart.
std::string burstKey(size_t round, int index) {
    return "r" + std::to_string(round) + "-k" + std::to_string(index);
}
// Gives every pair its own value, so a value stored under the wrong key is noticed: round 2, index
// 5 is 2000006 - 35 = 1999971. Within a round the values drop by at most 19999 * 7 = 139993, less
// than the step between rounds, and all of them fit in an int.
int burstValue(size_t round, int index) { return static_cast<int>(round) * 1000003 - index * 7; }

TEST(SettingsKill, EveryReturnedWriteSurvivesSigkillMidBurst) {
    TempDir dir;
    // Far more than the largest kill count of 600, so that the child is normally still writing
    // when the signal comes.
    constexpr int kBurst = 20000;
    // How many confirmed writes to wait for before the kill; 0 kills while the child is
    // still opening the store. Each round's child starts from the file the last one left.
    const std::vector<int> killAfter = {0, 1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144, 233, 377, 600,
                                        0, 2, 4, 6, 10, 16, 26, 42, 68, 110, 178};
    // Number of confirmed writes for each round, kept because the folder is shared and later
    // rounds check the earlier ones too.
    std::vector<int> confirmed;

    for (size_t round = 0; round < killAfter.size(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round) + ", kill after " +
                     std::to_string(killAfter[round]) + " writes");
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            SettingsStore store(dir.path(), kAppName);
            for (int i = 0; i < kBurst; ++i) {
                // The index is sent only after setInt has returned, so its arrival means that the
                // write was promised to be on disk. Sent earlier, a kill between the two steps
                // would look like a lost write.
                store.setInt(burstKey(round, i), burstValue(round, i));
                // A failed write ends the child with 3, a status that the parent's check does not
                // accept.
                if (::write(fds[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) ::_exit(3);
            }
            ::_exit(0);
        }
        ::close(fds[1]);
        // By now the parent has closed its own write end. With that still open, the pipe would not
        // reach its end after the child's death and next() would run into its timeout.
        ChildGuard child(pid);
        IndexPipe pipe(fds[0]);

        using Clock = std::chrono::steady_clock;
        int received = 0;
        int index = 0;
        Clock::time_point lastArrival = Clock::now();
        // A starting guess for rounds with fewer than two arrivals, where no gap between writes
        // can be measured.
        Clock::duration period = std::chrono::microseconds(20);
        // The count is tested first, so a round with 0 goes to the kill without waiting for the
        // pipe.
        while (received < killAfter[round] && pipe.next(index)) {
            ASSERT_EQ(index, received);
            ++received;
            const Clock::time_point now = Clock::now();
            if (received > 1) {
                // The gap between the last two arrivals serves as the duration of one write. The 5
                // ms limit keeps a single slow write from stretching the wait below.
                period = std::min<Clock::duration>(now - lastArrival, std::chrono::milliseconds(5));
            }
            lastArrival = now;
        }
        // Killing right after an index arrives would always hit the same point of the next
        // write; spinning for a varying part of one write's duration spreads the kills over
        // all of it. Any timing gives a valid run, so this cannot make the test flaky.
        const double fraction = std::fmod(static_cast<double>(round) * 0.618034, 1.0);
        // The fraction differs from round to round: round 0 waits 0, round 1 about 0.618, round 2
        // about 0.236 and round 3 about 0.854 of a write.
        const Clock::time_point killAt =
            lastArrival + std::chrono::duration_cast<Clock::duration>(period * fraction);
        // Spins because a sleep can easily overshoot by more than the duration of one write.
        while (Clock::now() < killAt) {
        }
        const int status = child.killAndReap();
        // Whatever the child confirmed before it died still counts.
        while (pipe.next(index)) {
            // Indices must arrive without a gap, so that the number received also says which
            // writes were confirmed.
            ASSERT_EQ(index, received);
            ++received;
        }
        ASSERT_FALSE(pipe.timedOut());
        // The child was either killed or had finished its whole burst before the signal. Any other
        // ending, such as a crash or exit status 3, makes the round invalid.
        ASSERT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) ||
                    (WIFEXITED(status) && WEXITSTATUS(status) == 0))
            << "child status " << status;
        confirmed.push_back(received);

        LogCapture logs;
        SettingsStore store(dir.path(), kAppName);
        // Opening must be silent: whatever moment the kill hit, settings.txt has to be a complete,
        // valid file. The next two checks also demand that nothing was set aside and that the dead
        // child's temporary file is gone.
        ASSERT_TRUE(logs.lines.empty()) << logs.text();
        EXPECT_TRUE(namesWith(dir.path(), ".corrupt-").empty());
        EXPECT_TRUE(namesWith(dir.path(), ".tmp-").empty());

        for (size_t r = 0; r <= round; ++r) {
            for (int i = 0; i < confirmed[r]; ++i) {
                // INT_MIN lies outside the range of burstValue, so a missing key cannot pass for a
                // stored one.
                ASSERT_EQ(store.getInt(burstKey(r, i), INT_MIN), burstValue(r, i))
                    << "confirmed write " << burstKey(r, i) << " is missing";
            }
        }
        // Nothing else may be there, except the one write in flight when the child died.
        for (const auto& [key, value] : store.all()) {
            size_t r = 0;
            int i = 0;
            char tail = 0;
            // The extra %c catches trailing text: a clean key fills two fields, while one with
            // anything after the second number fills three and fails.
            ASSERT_EQ(std::sscanf(key.c_str(), "r%zu-k%d%c", &r, &i, &tail), 2) << key;
            ASSERT_LE(r, round) << key;
            // Less or equal, because indices count from 0: with 5 confirmed writes, 0 to 4 are
            // certain, and index 5 may have reached the disk before its report was sent.
            EXPECT_LE(i, confirmed[r]) << key;
            EXPECT_EQ(value, (SettingsStore::Value{Kind::Int, burstValue(r, i)})) << key;
        }
    }
}

// ---------------------------------------------------------------------------------------------

struct Corruption {
    const char* name;
    // A std::string and not a C string, because some contents hold zero bytes.
    std::string content;
};

std::vector<Corruption> corruptions() {
    return {
        {"empty file", ""},
        {"foreign header", "# other tool 3\nint a 1\n"},
        {"newer format", "# demo settings 2\nint a 1\n"},
        {"another app's file", "# other settings 1\nint a 1\n"},
        {"binary garbage", std::string("\x7f" "ELF\x02\x01\x01\x00\x00\xff\xfe", 12)},
        {"windows line ends", "# demo settings 1\r\nint a 1\r\n"},
        {"last line cut off", kHeader + "int a 1\nint b 2"},
        {"unknown type", kHeader + "float a 1.5\n"},
        {"missing value", kHeader + "int a\n"},
        {"extra field", kHeader + "int a 1 2\n"},
        {"spaces inside a line", kHeader + "int  a 1\n"},
        {"a space before the type", kHeader + " int a 1\n"},
        {"int above range", kHeader + "int a 2147483648\n"},
        {"int below range", kHeader + "int a -2147483649\n"},
        {"not a number", kHeader + "int a 12x\n"},
        {"flag neither true nor false", kHeader + "bool a yes\n"},
        {"raw control byte in key", kHeader + "int a\tb 1\n"},
        {"raw UTF-8 in key", kHeader + "int caf\xc3\xa9 1\n"},
        {"cut-off escape", kHeader + "int a%4 1\n"},
        {"non-hex escape", kHeader + "int a%G0 1\n"},
        {"repeated key", kHeader + "int a 1\nint a 2\n"},
        {"zero bytes after good lines", kHeader + "int a 1\n" + std::string(6, '\0') + "\n"},
        {"text without its colon", kHeader + "text a abc\n"},
        {"text with a raw byte", kHeader + "text a :caf\xc3\xa9\n"},
        {"text with a cut-off escape", kHeader + "text a :ab%2\n"},
        {"a key both text and int", kHeader + "int a 1\ntext a :x\n"},
        {"a key text twice", kHeader + "text a :x\ntext a :y\n"},
    };
}

// Checks the one log line of a set-aside and returns the set-aside path it names.
std::string checkSetAsideLine(const LogCapture& logs, const std::string& filePath,
                              const std::vector<std::string>& asideNames,
                              const std::string& folder) {
    // EXPECT and not ASSERT, because an ASSERT cannot be used in a function that returns a value.
    // That is why the empty case needs its own return before front() is called.
    EXPECT_EQ(logs.lines.size(), 1u) << logs.text();
    if (logs.lines.empty()) return "";
    std::string line = logs.lines.front();
    for (const auto& name : asideNames) {
        const std::string asidePath = folder + "/" + name;
        // The line has to contain the full path of one of the given files; the first match is cut
        // out before the settings path is looked for.
        const size_t at = line.find(asidePath);
        if (at == std::string::npos) continue;
        // The set-aside path starts with the file's path; it must be named on its own too.
        line.erase(at, asidePath.size());
        EXPECT_NE(line.find(filePath), std::string::npos) << logs.lines.front();
        return asidePath;
    }
    ADD_FAILURE() << "log line names no set-aside file: " << logs.lines.front();
    return "";
}

TEST(SettingsCorrupt, MalformedFileIsSetAsideAndStoreStartsFromDefaults) {
    for (const auto& corruption : corruptions()) {
        SCOPED_TRACE(corruption.name);
        TempDir dir;
        const std::string file = dir / "settings.txt";
        writeFile(file, corruption.content);

        // Declared outside the block, because the set-aside file is compared again after the first
        // store is gone.
        std::string asidePath;
        {
            LogCapture logs;
            SettingsStore store(dir.path(), kAppName);
            EXPECT_TRUE(store.all().empty());
            // Several of the contents have a good "int a 1" line ahead of the bad one. Getting the
            // default shows that nothing is kept from a file that fails further on.
            EXPECT_EQ(store.getInt("a", -1), -1);
            const auto aside = namesWith(dir.path(), ".corrupt-");
            ASSERT_EQ(aside.size(), 1u);
            asidePath = checkSetAsideLine(logs, store.filePath(), aside, dir.path());
            EXPECT_EQ(readFile(asidePath), corruption.content);
            // The damaged file was moved and not copied, which leaves its name free for the write
            // that follows.
            EXPECT_FALSE(fs::exists(file));
            // After setting the file aside, the store must still save. The second store below
            // finds exactly this one value.
            store.setInt("after", 3);
        }

        LogCapture logs;
        SettingsStore store(dir.path(), kAppName);
        EXPECT_TRUE(logs.lines.empty()) << logs.text();
        const std::map<std::string, SettingsStore::Value> expected = {{"after", {Kind::Int, 3}}};
        EXPECT_EQ(store.all(), expected);
        // A later start and a new settings file must not touch what was set aside.
        EXPECT_EQ(readFile(asidePath), corruption.content);
    }
}

// A file edited by hand (tests/data/settings/hand-edited.txt): blank lines, lines of blanks
// and spaces or tabs at line ends, the header's included, are read past; the file is
// taken as it is and left alone.
TEST(SettingsStoreTest, BlankLinesAndSpacesAtLineEndsAreReadPast) {
    const std::optional<std::string> handEdited = readFile(std::string(TESSARY_SOURCE_DIR) + "/tests/data/settings/hand-edited.txt");
    ASSERT_TRUE(handEdited);
    const struct {
        const char* what;
        std::string content;
        std::map<std::string, SettingsStore::Value> values;
    } cases[] = {
        {"a hand-edited file", *handEdited,
         {{"highScore", {Kind::Int, 256}}, {"tutorialFinished", {Kind::Bool, 1}}, {"savedScore", {Kind::Int, 40}},
          {"savedata00", {Kind::Int, 2}}, {"savedata01", {Kind::Int, 2}}}},
        {"a blank line at the end", "# tessary settings 1\nint a 1\n\n", {{"a", {Kind::Int, 1}}}},
        {"blanks after the last newline", "# tessary settings 1\nint a 1\n  ", {{"a", {Kind::Int, 1}}}},
        {"only the header and blank lines", "# tessary settings 1\n\n\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeFile(dir / "settings.txt", c.content);
        LogCapture logs;
        const SettingsStore store(dir.path(), "tessary");
        EXPECT_EQ(store.all(), c.values);
        EXPECT_TRUE(logs.lines.empty()) << logs.text();
        EXPECT_TRUE(namesWith(dir.path(), ".corrupt-").empty());
        EXPECT_EQ(readFile(dir / "settings.txt"), c.content);
    }
}

TEST(SettingsCorrupt, EarlierSetAsideFilesAreNeverOverwritten) {
    TempDir dir;
    const std::string file = dir / "settings.txt";
    // Decoys under the names the next set-aside would pick first (this second or the next).
    const long long now = static_cast<long long>(std::time(nullptr));
    // Every path whose content must survive, decoys and set-aside files alike; all of them are
    // compared at the very end.
    std::vector<std::pair<std::string, std::string>> kept;
    // The names carry the time in seconds. Covering the next second as well keeps the first
    // set-aside in conflict with a decoy if the clock ticks over meanwhile.
    for (long long t : {now, now + 1}) {
        const std::string path = file + ".corrupt-" + std::to_string(t);
        writeFile(path, "decoy " + std::to_string(t));
        kept.emplace_back(path, "decoy " + std::to_string(t));
    }

    const std::vector<std::string> contents = {kHeader + "int a x\n", "not settings at all\n",
                                               kHeader + "bool b maybe\n"};
    // The three files follow each other quickly, often within one second, so the set-aside names
    // must avoid one another as well as the decoys.
    for (const auto& content : contents) {
        writeFile(file, content);
        // The names found before opening are subtracted afterwards, which leaves the one file that
        // this store added.
        const auto before = namesWith(dir.path(), ".corrupt-");
        LogCapture logs;
        SettingsStore store(dir.path(), kAppName);
        EXPECT_TRUE(store.all().empty());
        std::vector<std::string> added;
        for (const auto& name : namesWith(dir.path(), ".corrupt-")) {
            if (std::find(before.begin(), before.end(), name) == before.end()) {
                added.push_back(name);
            }
        }
        ASSERT_EQ(added.size(), 1u);
        const std::string asidePath = checkSetAsideLine(logs, store.filePath(), added, dir.path());
        kept.emplace_back(asidePath, content);
    }
    for (const auto& [path, content] : kept) EXPECT_EQ(readFile(path), content) << path;
}

// ---------------------------------------------------------------------------------------------

class EnvGuard {
public:
    // Remembers the current value of each named variable and puts it back at the end of the scope.
    // Only the names listed here are restored, so a test must list every variable it changes.
    explicit EnvGuard(std::vector<std::string> names) : names_(std::move(names)) {
        for (const auto& name : names_) {
            const char* value = std::getenv(name.c_str());
            // The text is copied because a later setenv may invalidate the pointer that getenv
            // returned. nullopt records an unset variable, which is not the same as an empty one.
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    ~EnvGuard() {
        for (size_t i = 0; i < names_.size(); ++i) set(names_[i], saved_[i]);
    }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;
    // Static, so a test can change variables freely while a guard object holds the original
    // values.
    static void set(const std::string& name, const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }

private:
    std::vector<std::string> names_;
    std::vector<std::optional<std::string>> saved_;
};

TEST(SettingsDataDir, FollowsCommandLineThenEnvironmentOrder) {
    // The app's own names: nothing of them is built into the store.
    const engine::DataFolderNames names{"demo", "DEMO_DATA_DIR"};
    EnvGuard guard({"DEMO_DATA_DIR", "XDG_DATA_HOME", "HOME"});
    using Env = std::optional<std::string>;
    const Env unset;
    struct Case {
        const char* name;
        std::string cli;
        Env own, xdg, home;
        std::string expected;
    };
    // Each expected path shows which source won. The command line and the app's own variable name
    // the folder itself, while XDG_DATA_HOME and HOME get the app name added below them. The
    // trailing slash of "/x/" must not be doubled.
    const std::vector<Case> cases = {
        {"command line wins", "/cli/dir", "/t", "/x", "/h", "/cli/dir"},
        {"relative command line kept as given", "data", "/t", "/x", "/h", "data"},
        {"the app's variable next", "", "/t", "/x", "/h", "/t"},
        {"XDG_DATA_HOME next", "", unset, "/x", "/h", "/x/demo"},
        {"empty app variable is unset", "", "", "/x/", "/h", "/x/demo"},
        {"HOME last", "", unset, unset, "/h", "/h/.local/share/demo"},
        {"empty XDG_DATA_HOME is unset", "", unset, "", "/h", "/h/.local/share/demo"},
        {"relative XDG_DATA_HOME is ignored", "", unset, "rel", "/h", "/h/.local/share/demo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All three are set or cleared for each case, so no value is left over from the case
        // before.
        EnvGuard::set("DEMO_DATA_DIR", c.own);
        EnvGuard::set("XDG_DATA_HOME", c.xdg);
        EnvGuard::set("HOME", c.home);
        EXPECT_EQ(engine::resolveDataDir(c.cli, names), c.expected);
    }

    // Without any of them the answer still has to be a usable per-user folder.
    EnvGuard::set("DEMO_DATA_DIR", unset);
    EnvGuard::set("XDG_DATA_HOME", unset);
    EnvGuard::set("HOME", unset);
    const std::string fallback = engine::resolveDataDir("", names);
    const std::string suffix = "/.local/share/demo";
    // Must stop the test when it fails: the subtraction below is unsigned and would wrap round for
    // a shorter string. Strictly greater also demands a home folder in front of the suffix.
    ASSERT_GT(fallback.size(), suffix.size());
    EXPECT_EQ(fallback.substr(fallback.size() - suffix.size()), suffix);
}

TEST(SettingsDataDir, AStoreOpenedInTheFolderTheAppsVariableNamesKeepsItsValues) {
    TempDir dir;
    const std::string folder = dir / "nested/data";
    EnvGuard guard({"DEMO_DATA_DIR"});
    EnvGuard::set("DEMO_DATA_DIR", folder);
    const std::string found = engine::resolveDataDir("", {"demo", "DEMO_DATA_DIR"});
    ASSERT_EQ(found, folder);
    {
        SettingsStore store(found, kAppName);
        // There is no flush here; the value has to be in the file once the block has ended.
        store.setInt("a", 7);
    }
    EXPECT_EQ(readFile(folder + "/settings.txt"), kHeader + "int a 7\n");
    EXPECT_EQ(SettingsStore(found, kAppName).getInt("a", 0), 7);
}

TEST(SettingsInMemory, KeepsValuesAndBatchesWithoutAnyFile) {
    TempDir dir;
    // The working folder belongs to the whole process, so it is remembered here and restored
    // before the test ends.
    const fs::path before = fs::current_path();
    fs::current_path(dir.path());  // a store that wrote anything would write here
    SettingsStore store = SettingsStore::inMemory();
    EXPECT_FALSE(store.isPersistent());
    store.setInt("a", 3);
    {
        // A batch must also work on a store that has no file to write at its end.
        SettingsStore::Batch batch(store);
        store.setBool("b", true);
        store.setInt("a", 4);
    }
    store.flush();
    EXPECT_EQ(store.getInt("a", 0), 4);
    EXPECT_TRUE(store.getBool("b", false));
    EXPECT_EQ(store.all().size(), 2u);
    // Done before dir is destroyed. Otherwise the process would stay in a deleted folder and
    // relative paths in later tests would fail.
    fs::current_path(before);
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

// ---------------------------------------------------------------------------------------------

TEST(SettingsWriteFailure, LogsKeepsValueAndSavesOnceTheFolderWorks) {
    struct Case {
        const char* name;
        bool needsNonRoot;  // root ignores permission bits
        std::function<std::string(const TempDir&)> breakFolder;  // returns the store folder
        std::function<void(const TempDir&)> repair;
        int expectedErrno;
    };
    const std::vector<Case> cases = {
        {"folder under a regular file", false,
         [](const TempDir& dir) {
             // A path that leads through a regular file fails with ENOTDIR, for root as well, so
             // this case runs for every user.
             writeFile(dir / "blocker", "a file, not a folder");
             return dir / "blocker/sub";
         },
         [](const TempDir& dir) {
             fs::remove(dir / "blocker");
             fs::create_directories(dir / "blocker/sub");
         },
         ENOTDIR},
        {"read-only folder", true,
         [](const TempDir& dir) {
             fs::create_directory(dir / "ro");
             ::chmod((dir / "ro").c_str(), 0555);
             // Mode 0555 still allows entering and listing the folder but not creating files in
             // it, so a save fails with EACCES.
             return dir / "ro";
         },
         [](const TempDir& dir) { ::chmod((dir / "ro").c_str(), 0755); },
         EACCES},
    };
    // The two occasions on which an unsaved value has to reach the disk after all: a later change
    // of another key, or an explicit flush.
    enum class Recovery { NextWrite, Flush };

    for (const auto& c : cases) {
        if (c.needsNonRoot && ::geteuid() == 0) {
            std::printf("[ SKIPPED  ] case '%s' (running as root)\n", c.name);
            continue;
        }
        for (Recovery recovery : {Recovery::NextWrite, Recovery::Flush}) {
            SCOPED_TRACE(std::string(c.name) +
                         (recovery == Recovery::NextWrite ? ", recovered by next write"
                                                          : ", recovered by flush"));
            TempDir dir;
            const std::string folder = c.breakFolder(dir);
            LogCapture logs;
            SettingsStore store(folder, kAppName);
            logs.lines.clear();  // opening may already complain about the folder

            store.setInt("a", 11);
            // A failed save is reported with exactly one line, which must name the file and the
            // system's reason.
            ASSERT_EQ(logs.lines.size(), 1u) << logs.text();
            EXPECT_NE(logs.lines[0].find(store.filePath()), std::string::npos) << logs.lines[0];
            EXPECT_NE(logs.lines[0].find(std::strerror(c.expectedErrno)), std::string::npos)
                << logs.lines[0];
            // The failed save must not undo the change in memory.
            EXPECT_EQ(store.getInt("a", -1), 11);
            store.flush();  // still broken: must only complain

            c.repair(dir);
            if (recovery == Recovery::NextWrite) {
                // Only "b" changes here, yet "a" is expected in the file as well: a save writes
                // all values, including those that failed before.
                store.setBool("b", true);
            } else {
                store.flush();
            }

            logs.lines.clear();
            // A second store reads the file itself, so the checks do not depend on what the first
            // one holds in memory.
            SettingsStore reopened(folder, kAppName);
            EXPECT_TRUE(logs.lines.empty()) << logs.text();
            EXPECT_EQ(reopened.getInt("a", -1), 11);
            if (recovery == Recovery::NextWrite) {
                EXPECT_TRUE(reopened.getBool("b", false));
            }
            EXPECT_TRUE(namesWith(folder, ".tmp-").empty());
        }
    }
}

// ---------------------------------------------------------------------------------------------

ino_t inodeOf(const std::string& path) {
    struct stat st {};
    // lstat looks at the path itself and does not follow a link. 0 stands for a path that could
    // not be examined.
    return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST(SettingsBatch, ChangesReachTheFileTogetherWhenTheOutermostBatchEnds) {
    TempDir dir;
    const std::string before = kHeader + "int a 1\nbool b false\n";
    writeFile(dir / "settings.txt", before);
    LogCapture logs;
    SettingsStore store(dir.path(), kAppName);
    {
        SettingsStore::Batch outer(store);
        // The three changes up to the inner block's end must be visible to reads but not in the
        // file, which is compared with its old text twice below.
        store.setInt("a", 2);
        {
            SettingsStore::Batch inner(store);
            store.setBool("b", true);
            store.setInt("c", 3);
        }
        // A kill now must find the file as it was: the nested batch ended, the outer did not.
        EXPECT_EQ(readFile(store.filePath()), before);
        EXPECT_EQ(store.getInt("a", 0), 2) << "reads see the batch's own changes";
        EXPECT_TRUE(store.getBool("b", false));
        store.flush();  // must not write half a batch either
        EXPECT_EQ(readFile(store.filePath()), before);
        // Made after the inner batch and the flush, this change still belongs to the outer batch
        // and is saved with the others.
        store.setInt("d", 4);
    }
    EXPECT_EQ(readFile(store.filePath()), kHeader + "int a 2\nbool b true\nint c 3\nint d 4\n");

    // A batch that changes nothing leaves the file in place.
    const ino_t inode = inodeOf(store.filePath());
    {
        SettingsStore::Batch unchanged(store);
        store.setInt("a", 2);
        store.setBool("b", true);
    }
    // Comparing the text would prove nothing here, as a rewrite would produce the same bytes. A
    // file newly put in place by a rename has another inode, so an equal number shows that no save
    // took place.
    EXPECT_EQ(inodeOf(store.filePath()), inode);
    EXPECT_TRUE(logs.lines.empty()) << logs.text();
    EXPECT_TRUE(namesWith(dir.path(), ".tmp-").empty());
}

// ---------------------------------------------------------------------------------------------

// A group write must leave exactly what the same setInt calls in one batch leave: the same
// file, replaced at the same steps. Each step runs on two stores side by side, one written
// through the group and one key by key; other writes between the steps go to both.
TEST(SettingsKeyGroup, WritesWhatItsKeysSetOneByOneInABatchWould) {
    const SettingsStore::KeyGroup group({"cell0", "cell1", "flag", "score"});
    struct Step {
        const char* what;
        std::function<void(SettingsStore&)> between;  // writes of others before the group's
        std::vector<int> values;
    };
    const auto none = [](SettingsStore&) {};
    const std::vector<Step> steps = {
        {"first write: new keys beside one the file had", none, {1, 2, 0, 10}},
        {"nothing changed", none, {1, 2, 0, 10}},
        {"one value changed", none, {1, 3, 0, 10}},
        {"a key of the group changed by another writer, then written back",
         [](SettingsStore& s) { s.setInt("cell0", 9); }, {1, 3, 0, 10}},
        {"a key of the group stored as a flag by another writer, then as a number",
         [](SettingsStore& s) { s.setBool("flag", false); }, {1, 3, 0, 10}},
        {"a key outside the group changed with the group unchanged",
         [](SettingsStore& s) { s.setInt("other", 5); }, {1, 3, 0, 10}},
        {"every value changed", none, {-4, 0, 7, 2147483647}},
    };
    TempDir byGroupDir, oneByOneDir;
    for (const TempDir* dir : {&byGroupDir, &oneByOneDir}) writeFile(*dir / "settings.txt", kHeader + "int cell1 2\n");
    SettingsStore byGroup(byGroupDir.path(), kAppName);
    SettingsStore oneByOne(oneByOneDir.path(), kAppName);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.between(byGroup);
        step.between(oneByOne);
        const ino_t groupInode = inodeOf(byGroup.filePath());
        const ino_t oneByOneInode = inodeOf(oneByOne.filePath());
        byGroup.setInts(group, step.values);
        {
            SettingsStore::Batch batch(oneByOne);
            for (size_t i = 0; i < group.size(); ++i) oneByOne.setInt(group[i], step.values[i]);
        }
        EXPECT_EQ(readFile(byGroup.filePath()), readFile(oneByOne.filePath()));
        EXPECT_EQ(byGroup.all(), oneByOne.all());
        EXPECT_EQ(inodeOf(byGroup.filePath()) != groupInode, inodeOf(oneByOne.filePath()) != oneByOneInode)
            << "the file is replaced at the same steps";
    }
    EXPECT_EQ(SettingsStore(byGroupDir.path(), kAppName).getInt("score", 0), 2147483647);
}

// Each store keeps its own entries of a group, and a store moved into another place takes
// them along.
TEST(SettingsKeyGroup, EachStoreAndAMovedStoreWriteTheirOwnValues) {
    const SettingsStore::KeyGroup group({"a", "b"});
    TempDir first, second;
    SettingsStore one(first.path(), kAppName);
    SettingsStore two(second.path(), kAppName);
    one.setInts(group, std::vector<int>{1, 2});
    two.setInts(group, std::vector<int>{3, 4});
    EXPECT_EQ(readFile(one.filePath()), kHeader + "int a 1\nint b 2\n");
    EXPECT_EQ(readFile(two.filePath()), kHeader + "int a 3\nint b 4\n");

    SettingsStore moved = std::move(one);
    moved.setInts(group, std::vector<int>{5, 2});
    EXPECT_EQ(readFile(moved.filePath()), kHeader + "int a 5\nint b 2\n");
    EXPECT_EQ(moved.getInt("a", 0), 5);

    SettingsStore memory = SettingsStore::inMemory();
    memory.setInts(group, std::vector<int>{7, 8});
    memory = std::move(two);  // the entries kept for the in-memory values must not outlive them
    memory.setInts(group, std::vector<int>{3, 9});
    EXPECT_EQ(readFile(memory.filePath()), kHeader + "int a 3\nint b 9\n");
}

// The store keeps its lines between writes; a key added in any way (a load, a single
// write, a group's first write) must reach the next file in its sorted place, spelled as the
// file spells it.
TEST(SettingsStore, EveryWriteHoldsEveryKeyAddedSinceTheLastOne) {
    TempDir dir;
    writeFile(dir / "settings.txt", kHeader + "int m 1\n");
    SettingsStore store(dir.path(), kAppName);
    const SettingsStore::KeyGroup group({"b", "x y"});
    struct Step {
        std::function<void()> write;
        std::string file;
    };
    const std::vector<Step> steps = {
        {[&] { store.setInt("m", -2147483647 - 1); }, "int m -2147483648\n"},
        {[&] { store.setBool("a=", true); }, "bool a%3D true\nint m -2147483648\n"},
        {[&] { store.setInts(group, std::vector<int>{7, 8}); }, "bool a%3D true\nint b 7\nint m -2147483648\nint x%20y 8\n"},
        {[&] { store.setBool("a=", false); }, "bool a%3D false\nint b 7\nint m -2147483648\nint x%20y 8\n"},
        {[&] { store.setInts(group, std::vector<int>{7, 9}); }, "bool a%3D false\nint b 7\nint m -2147483648\nint x%20y 9\n"},
        {[&] { store.setInt("c", 0); }, "bool a%3D false\nint b 7\nint c 0\nint m -2147483648\nint x%20y 9\n"},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        steps[i].write();
        EXPECT_EQ(readFile(store.filePath()), kHeader + steps[i].file) << "step " << i;
    }
}

// The file's text as its format spells the store's values, made here independently of the
// store: the header, each number and flag in key order, then each text.
std::string fileTextOf(const SettingsStore& store) {
    const auto encoded = [](const std::string& bytes) {
        std::string out;
        for (const unsigned char c : bytes) {
            if (c > 0x20 && c < 0x7f && c != '%' && c != '=') {
                out += static_cast<char>(c);
            } else {
                char escape[4];
                std::snprintf(escape, sizeof escape, "%%%02X", c);
                out += escape;
            }
        }
        return out;
    };
    std::string text = kHeader;
    for (const auto& [key, value] : store.all()) {
        if (value.kind == Kind::Int) text += "int " + encoded(key) + " " + std::to_string(value.value) + "\n";
        else text += "bool " + encoded(key) + (value.value ? " true\n" : " false\n");
    }
    for (const auto& [key, value] : store.texts()) text += "text " + encoded(key) + " :" + encoded(value) + "\n";
    return text;
}

// A save writes only the lines that changed into the text it kept from the last one. Over a
// long run of random writes of every kind (numbers whose length changes, flags, a key that
// turns from one kind into another, texts, groups, batches, new keys among kept ones, writes
// that fail and are tried again), every text handed to the writer must be exactly the whole
// file its values make.
TEST(SettingsStore, EveryWrittenTextIsTheWholeFileOfItsValues) {
    TempDir dir;
    writeFile(dir / "settings.txt", kHeader + "int loaded 5\ntext note :a%20b\n");
    LogCapture logs;  // the failed writes' lines
    std::vector<std::string> written;
    bool failing = false;
    SettingsStore store(dir.path(), kAppName, SettingsStore::readFile, [&](const std::string&, const std::string& text) {
        written.push_back(text);
        engine::FileReplaceResult result;
        if (failing) {
            result.error = EIO;
            result.step = "write";
        }
        return result;
    });
    std::mt19937 random(24);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const std::vector<std::string> keys = {"a", "b", "cell 1", "cell=2", "loaded", "note", "z%", "m", "a rather longer key than the rest"};
    const std::vector<int> numbers = {0, 7, -3, 10, 999, 2147483647, -2147483647 - 1, 42};
    const std::vector<std::string> texts = {"", "code-1", "100% a=b", "line\nbreak", "a longer replay code XYZ"};
    const SettingsStore::KeyGroup group({"b", "cell 1", "g0", "g1"});
    const auto write = [&] {
        const std::string& key = keys[static_cast<size_t>(pick(static_cast<int>(keys.size())))];
        switch (pick(4)) {
            case 0: store.setInt(key, numbers[static_cast<size_t>(pick(static_cast<int>(numbers.size())))]); break;
            case 1: store.setBool(key, pick(2) == 1); break;
            case 2: store.setText(key, texts[static_cast<size_t>(pick(static_cast<int>(texts.size())))]); break;
            default: {
                std::vector<int> values;
                for (size_t i = 0; i < group.size(); ++i) values.push_back(numbers[static_cast<size_t>(pick(static_cast<int>(numbers.size())))]);
                store.setInts(group, values);
            }
        }
    };
    for (int step = 0; step < 2000; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        failing = pick(10) == 0;
        const size_t before = written.size();
        if (pick(4) == 0) {
            SettingsStore::Batch batch(store);
            for (int i = pick(5); i >= 0; --i) write();
        } else {
            write();
        }
        if (written.size() == before) continue;
        ASSERT_EQ(written.back(), fileTextOf(store));
    }
    failing = false;
    store.flush();
    EXPECT_EQ(readFile(store.filePath()), kHeader + "int loaded 5\ntext note :a%20b\n") << "the writer above keeps the texts";
    EXPECT_EQ(written.back(), fileTextOf(store));
}

TEST(SettingsKeyGroup, ValuesThatDoNotMatchTheKeysWriteNothing) {
    const SettingsStore::KeyGroup group({"a", "b"});
    LogCapture logs;
    SettingsStore store = SettingsStore::inMemory();
    store.setInts(group, std::vector<int>{1});
    store.setInts(group, std::vector<int>{1, 2, 3});
    EXPECT_TRUE(store.all().empty());
    EXPECT_EQ(logs.count({"2 keys", "1 values"}), 1) << logs.text();
    EXPECT_EQ(logs.count({"2 keys", "3 values"}), 1) << logs.text();
}

// ---------------------------------------------------------------------------------------------

// A reader that fails its first `failures` calls with `error`, then reads for real.
SettingsStore::FileReader failingReader(int error, int failures, int& calls) {
    // The counter is captured by reference so that the test can read it, and it must therefore
    // outlive the reader. The error and the number of failures are copied.
    return [error, failures, &calls](const std::string& path, std::string& text, int& err) {
        // The old count is compared before it is raised. With 3 failures, the calls that see 0, 1
        // and 2 fail and the fourth reads the file, leaving the counter at 4.
        if (calls++ < failures) {
            err = error;
            return SettingsStore::FileState::Unreadable;
        }
        return SettingsStore::readFile(path, text, err);
    };
}

TEST(SettingsRead, AFileThatFailsToReadIsLeftAsItIsAndNeverWrittenOver) {
    const std::string content = kHeader + "int highScore 940\nbool tutorialFinished true\n";
    const std::map<std::string, SettingsStore::Value> stored = {
        {"highScore", {Kind::Int, 940}}, {"tutorialFinished", {Kind::Bool, 1}}};
    // Stands for a reader that does not recover, which holds as long as the store gives up before
    // 1000 attempts.
    constexpr int kAlways = 1000;
    struct Case {
        int error;
        int failures;
    };
    // The case with three failures means that the store has to make at least four attempts before
    // it gives up.
    const std::vector<Case> cases = {{EACCES, kAlways}, {EMFILE, kAlways}, {EIO, kAlways},
                                     {EACCES, 1}, {EMFILE, 1}, {EIO, 3}};
    for (const Case& c : cases) {
        const bool recovers = c.failures != kAlways;
        SCOPED_TRACE(std::string(std::strerror(c.error)) +
                     (recovers ? ", failing " + std::to_string(c.failures) + " times" : ", always"));
        TempDir dir;
        const std::string file = dir / "settings.txt";
        writeFile(file, content);
        int calls = 0;
        LogCapture logs;
        SettingsStore store(dir.path(), kAppName, failingReader(c.error, c.failures, calls));
        // One line for the whole opening, however many attempts it took and whether or not one of
        // them succeeded.
        ASSERT_EQ(logs.lines.size(), 1u) << logs.text();
        EXPECT_NE(logs.lines[0].find(file), std::string::npos) << logs.lines[0];
        EXPECT_NE(logs.lines[0].find(std::strerror(c.error)), std::string::npos) << logs.lines[0];
        // A file that cannot be read is not a damaged one. Setting it aside would take good values
        // away because of an error that may pass.
        EXPECT_TRUE(namesWith(dir.path(), ".corrupt-").empty());

        if (recovers) {
            EXPECT_EQ(calls, c.failures + 1);
            EXPECT_TRUE(store.isPersistent());
            EXPECT_EQ(store.all(), stored);
            // Saving works normally after a recovered read, and the key that was not touched is
            // still in the file.
            store.setInt("highScore", 950);
            EXPECT_EQ(readFile(file), kHeader + "int highScore 950\nbool tutorialFinished true\n");
            continue;
        }
        EXPECT_GT(calls, 1) << "a failed read is tried again";
        // The store drops its link to the file, because a save would replace values that it has
        // never seen.
        EXPECT_FALSE(store.isPersistent());
        EXPECT_TRUE(store.all().empty()) << "the game plays on defaults";
        // Play goes on in memory; nothing of it may replace the file.
        store.setInt("highScore", 5);
        {
            SettingsStore::Batch batch(store);
            // Many changes in a batch and a flush must neither write nor add log lines; the count
            // below is still the single line from opening.
            for (int i = 0; i < 80; ++i) store.setInt("savedata" + std::to_string(i), 1);
        }
        store.flush();
        EXPECT_EQ(store.getInt("highScore", 0), 5);
        EXPECT_EQ(logs.lines.size(), 1u) << logs.text();
        EXPECT_EQ(readFile(file), content);
        EXPECT_TRUE(namesWith(dir.path(), ".tmp-").empty());

        // Once the file reads again, everything in it is there.
        LogCapture quiet;
        // Uses the normal reader, which shows that the file was sound throughout and only the
        // reading had failed.
        SettingsStore later(dir.path(), kAppName);
        EXPECT_TRUE(quiet.lines.empty()) << quiet.text();
        EXPECT_EQ(later.all(), stored);
    }
}

// Runs `body` in a child process; its exit status, or nullopt when it had not ended after a
// generous wait (then it is killed). A child stuck in open() must fail the test, not hang it.
std::optional<int> exitStatusOfChild(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid < 0) return std::nullopt;
    // The child leaves with the body's result as its status and must not return into the test
    // runner, which would then go on in two processes.
    if (pid == 0) ::_exit(body());
    // 3000 rounds of 10 ms make 30 seconds.
    for (int waited = 0; waited < 30000; waited += 10) {
        int status = 0;
        // With WNOHANG, waitpid returns 0 at once while the child is running, and its pid once the
        // child has ended.
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            // A death by signal becomes 128 plus the signal number, for example 139 for signal 11,
            // which cannot be mistaken for the body's own codes 0 and 10 to 13.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        ::usleep(10000);
    }
    // The temporary guard kills and reaps in one call; its destructor then finds no pid and does
    // nothing more.
    ChildGuard(pid).killAndReap();
    return std::nullopt;
}

TEST(SettingsRead, SomethingOtherThanARegularFileIsLeftAlone) {
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> make;
        mode_t type;  // what lstat must still find there afterwards
    };
    // Each entry puts something at the settings path that must not be read like a file. /dev/zero,
    // for one, has no end, so reading it to the end would not finish. The check has to see through
    // the link to the device behind it.
    const std::vector<Case> cases = {
        // With no writer, a blocking open of a FIFO never returns.
        {"FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }, S_IFIFO},
        {"folder",
         [](const std::string& path) {
             ASSERT_TRUE(fs::create_directory(path));
             writeFile(path + "/inside", "kept");
         },
         S_IFDIR},
        {"link to a device",
         [](const std::string& path) { ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0); },
         S_IFLNK},
        {"socket",
         [](const std::string& path) {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             ASSERT_GE(fd, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             // sun_path is a short fixed array. The comparison is strict because the copy below
             // also needs room for the terminating zero.
             ASSERT_LT(path.size(), sizeof address.sun_path);
             std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
             // bind creates the socket's entry in the folder, and closing the descriptor does not
             // remove it.
             ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
             ::close(fd);
         },
         S_IFSOCK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string file = dir / "settings.txt";
        c.make(file);

        // Runs in a child because opening may block. Assertions that fail there would not reach
        // this process, so every check returns its own number.
        const std::optional<int> status = exitStatusOfChild([&] {
            LogCapture logs;
            SettingsStore store(dir.path(), kAppName);
            if (store.isPersistent()) return 10;
            if (!store.all().empty()) return 11;
            if (logs.lines.size() != 1 || logs.lines[0].find(file) == std::string::npos) return 12;
            // The writes, the batch and the flush must work in memory only; the parent checks
            // afterwards that the object at the path is still there.
            store.setInt("a", 1);
            { SettingsStore::Batch batch(store); store.setBool("b", true); }
            store.flush();
            return store.getInt("a", 0) == 1 ? 0 : 13;
        });
        ASSERT_TRUE(status.has_value()) << "opening the store blocked";
        EXPECT_EQ(*status, 0) << "10 persistent, 11 not empty, 12 no single log line naming the file";

        struct stat st {};
        // lstat and not stat, so that the link itself is examined and not the device it points to.
        ASSERT_EQ(::lstat(file.c_str(), &st), 0) << "it is gone";
        // The mask keeps the type bits and drops the permissions.
        EXPECT_EQ(st.st_mode & S_IFMT, c.type);
        if (c.type == S_IFDIR) {
            EXPECT_EQ(readFile(file + "/inside"), "kept");
        }
        EXPECT_TRUE(namesWith(dir.path(), ".corrupt-").empty());
        EXPECT_TRUE(namesWith(dir.path(), ".tmp-").empty());
    }
}

// ---------------------------------------------------------------------------------------------

// A valid file of exactly `bytes` bytes: one long key and, if given, more lines.
std::string fileOfSize(size_t bytes, const std::string& moreLines = "") {
    // Everything except the key is counted first, and the key fills the rest. The header has 18
    // bytes and "int  0" with its line break 7, so 100 bytes without more lines give a key of 75.
    // A size below the fixed part would wrap round in the unsigned subtraction.
    const size_t fixed = kHeader.size() + std::strlen("int  0\n") + moreLines.size();
    return kHeader + "int " + std::string(bytes - fixed, 'k') + " 0\n" + moreLines;
}

TEST(SettingsLimit, TheReaderTakesAFileAtTheLimitAndRefusesOneByteMore) {
    constexpr size_t kLimit = SettingsStore::kMaxFileBytes;
    for (const size_t bytes : {kLimit, kLimit + 1}) {
        SCOPED_TRACE(bytes);
        TempDir dir;
        // The short line comes last, so finding "x" shows that the file was read to its very end.
        const std::string content = fileOfSize(bytes, "int x 7\n");
        ASSERT_EQ(content.size(), bytes);
        writeFile(dir / "settings.txt", content);
        LogCapture logs;
        SettingsStore store(dir.path(), kAppName);
        if (bytes == kLimit) {
            EXPECT_TRUE(logs.lines.empty()) << logs.text();
            EXPECT_EQ(store.getInt("x", 0), 7);
            // The long key and "x".
            EXPECT_EQ(store.all().size(), 2u);
        } else {
            // No writer of ours makes such a file: it is no settings file.
            EXPECT_TRUE(store.all().empty());
            const auto aside = namesWith(dir.path(), ".corrupt-");
            ASSERT_EQ(aside.size(), 1u);
            // The size shows that the file was set aside whole and not cut at the limit.
            EXPECT_EQ(fs::file_size(dir / aside[0]), bytes);
        }
    }
}

TEST(SettingsLimit, AWriteThatWouldPassTheLimitIsRefusedAndTheFileStaysAsItWas) {
    constexpr size_t kLimit = SettingsStore::kMaxFileBytes;
    TempDir dir;
    const std::string file = dir / "settings.txt";
    // Leaves room for exactly the eight bytes of "int x 1" and its line break.
    writeFile(file, fileOfSize(kLimit - std::strlen("int x 1\n")));
    LogCapture logs;
    SettingsStore store(dir.path(), kAppName);
    store.setInt("x", 1);  // exactly at the limit: written
    EXPECT_TRUE(logs.lines.empty()) << logs.text();
    const std::optional<std::string> atLimit = readFile(file);
    ASSERT_TRUE(atLimit.has_value());
    ASSERT_EQ(atLimit->size(), kLimit);

    store.setInt("x", 10);  // one byte more
    ASSERT_EQ(logs.lines.size(), 1u) << logs.text();
    EXPECT_NE(logs.lines[0].find(file), std::string::npos) << logs.lines[0];
    // The message has to state the limit, so that a reader of the log can see why the save was
    // refused.
    EXPECT_NE(logs.lines[0].find(std::to_string(kLimit)), std::string::npos) << logs.lines[0];
    EXPECT_EQ(store.getInt("x", 0), 10) << "the value lives on in memory";
    store.flush();
    // Compared inside EXPECT_TRUE so that a failure does not print two files of the maximum size.
    EXPECT_TRUE(readFile(file) == atLimit) << "the file is the last one that fitted";
    EXPECT_TRUE(namesWith(dir.path(), ".tmp-").empty());

    // The flush above may have reported the refusal again; only the lines from reopening count
    // here.
    logs.lines.clear();
    SettingsStore reopened(dir.path(), kAppName);
    EXPECT_TRUE(logs.lines.empty()) << logs.text();
    // The file still has the last value that fitted, so 1 comes back and the 10 held in memory is
    // not found.
    EXPECT_EQ(reopened.getInt("x", 0), 1);
    EXPECT_TRUE(namesWith(dir.path(), ".corrupt-").empty());
}

}  // namespace

namespace {

// A write that keeps failing: the log names each distinct failure once, however many saves
// hit it, and the app hears of every failure (it decides what to tell the player).
TEST(SettingsWriteFailure, EachDistinctFailureIsLoggedOnceAndEveryOneReported) {
    TempDir dir;
    writeFile(dir / "blocker", "a file, not a folder");
    const std::string folder = dir / "blocker/sub";
    LogCapture logs;
    SettingsStore store(folder, kAppName);
    std::vector<std::string> reported;
    store.setFailureListener([&](const std::string& detail) { reported.push_back(detail); });
    logs.lines.clear();  // opening already complains about the folder

    for (int i = 0; i < 5; ++i) store.setInt("score", i);
    store.flush();
    EXPECT_EQ(logs.count({"could not save", store.filePath()}), 1) << logs.text();
    ASSERT_EQ(reported.size(), 6u) << "five writes and one flush";
    for (const std::string& detail : reported) EXPECT_EQ(detail, std::strerror(ENOTDIR));

    // Mended, the next write saves everything and says nothing more.
    fs::remove(dir / "blocker");
    fs::create_directories(folder);
    store.setInt("score", 7);
    EXPECT_EQ(logs.count({"could not save"}), 1) << logs.text();
    EXPECT_EQ(reported.size(), 6u);
    EXPECT_EQ(SettingsStore(folder, kAppName).getInt("score", -1), 7);
}

// The data folder removed while the app runs (a cleaner, a player tidying up): the next
// save makes it again instead of failing every later save.
TEST(SettingsWriteFailure, ASaveMakesARemovedFolderAgain) {
    for (const char* removed : {"data", "parent/data"}) {
        SCOPED_TRACE(removed);
        TempDir dir;
        const std::string folder = dir / "parent/data";
        SettingsStore store(folder, kAppName);
        store.setInt("a", 1);
        fs::remove_all(dir / (std::string(removed) == "data" ? "parent/data" : "parent"));
        ASSERT_FALSE(fs::exists(folder));
        LogCapture logs;
        std::vector<std::string> reported;
        store.setFailureListener([&](const std::string& detail) { reported.push_back(detail); });
        store.setInt("b", 2);
        store.flush();
        EXPECT_TRUE(logs.lines.empty()) << logs.text();
        EXPECT_TRUE(reported.empty());
        SettingsStore reopened(folder, kAppName);
        EXPECT_EQ(reopened.getInt("a", -1), 1);
        EXPECT_EQ(reopened.getInt("b", -1), 2);
    }
}

}  // namespace

// Texts (a replay code, say) come back exactly, whatever bytes they hold, also empty; a key
// holds one value, so a text replaces an integer of that key and an integer a text.
TEST(SettingsStore, TextsRoundTripAndTakeTheirKeysPlace) {
    TempDir dir;
    const std::map<std::string, std::string> texts = {
        {"code", "JAEAAAUBAQQAeB0Cx-ST0SeyTyAAAAAAAAAAAAnMHVjgslSFUItQ0Bg"},
        {"empty", ""},
        {"spaces", " two  spaces "},
        {"escapes", "100% a=b :colon\nline\ttab"},
        {"bytes", std::string("caf\xc3\xa9 \0\xff", 9)},
        {"looks like a line", "int x 1"},
    };
    {
        SettingsStore store(dir.path(), kAppName);
        EXPECT_EQ(store.getText("code", "none"), "none");
        SettingsStore::Batch batch(store);
        for (const auto& [key, value] : texts) store.setText(key, value);
        store.setInt("was int", 3);
        store.setText("was int", "now text");
        store.setText("was text", "x");
        store.setInt("was text", 4);
    }
    LogCapture logs;
    SettingsStore reopened(dir.path(), kAppName);
    EXPECT_TRUE(logs.lines.empty()) << logs.text();
    std::map<std::string, std::string> expected = texts;
    expected["was int"] = "now text";
    EXPECT_EQ(reopened.texts(), expected);
    const std::map<std::string, SettingsStore::Value> ints = {{"was text", {Kind::Int, 4}}};
    EXPECT_EQ(reopened.all(), ints);
    EXPECT_EQ(reopened.getText("was text", "none"), "none");
    EXPECT_EQ(reopened.getInt("was int", -1), -1);
}
