// The data folder's lock: one holder at a time, free again when the holder ends in any way
// (a SIGKILL included), and no lock where no lock file can be made.
#include "engine/data_folder_lock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using engine::DataFolderLock;
using State = DataFolderLock::State;

class DataFolderLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tessary-lock-XXXXXX";
        root = ::mkdtemp(pattern);
    }
    void TearDown() override { fs::remove_all(root); }
    std::string root;
};

TEST_F(DataFolderLockTest, OneHolderAtATimeAndFreeOnceItHasGone) {
    const std::string folder = root + "/made/on/the/way";
    {
        DataFolderLock first(folder);
        ASSERT_EQ(first.state(), State::Held) << first.error();
        EXPECT_TRUE(fs::exists(folder + "/settings.lock"));
        DataFolderLock second(folder);  // another open of the file: taken like another process's
        EXPECT_EQ(second.state(), State::Busy);
    }
    EXPECT_EQ(DataFolderLock(folder).state(), State::Held) << "let go when its holder went";
}

TEST_F(DataFolderLockTest, AKilledHolderLeavesNoStaleLock) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        DataFolderLock held(root);
        const char state = held.state() == State::Held ? 'H' : 'x';
        (void)!::write(ready[1], &state, 1);
        ::pause();
        _exit(0);
    }
    char state = 0;
    ASSERT_EQ(::read(ready[0], &state, 1), 1);
    ASSERT_EQ(state, 'H');
    EXPECT_EQ(DataFolderLock(root).state(), State::Busy) << "the live child holds it";
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(DataFolderLock(root).state(), State::Held) << "nothing stale after the kill";
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST_F(DataFolderLockTest, WithoutALockFileTheFolderIsUnguardedNotBusy) {
    std::ofstream(root + "/file") << "a file, not a folder";
    DataFolderLock lock(root + "/file/data");
    EXPECT_EQ(lock.state(), State::Unavailable);
    EXPECT_FALSE(lock.error().empty());
}

TEST_F(DataFolderLockTest, TheBusyLineNamesTheFolder) {
    EXPECT_EQ(DataFolderLock::busyLine("/home/p/.local/share/tessary"),
              "the game is already running with the data folder /home/p/.local/share/tessary; close it first");
}

}  // namespace
