// File lookup: the root first, then the extra search paths in order; absolute paths as given.
#include "content_fixture.h"

using namespace engine;

// Puts small files into the scratch folder and looks them up by name; where two share a name,
// their contents differ, so the text read back tells which search path answered. Each test on this
// fixture sets the root or the search paths itself, since the base fixture has already added the
// repository as a second path. The last test checks plain path splitting and joining and needs no
// files.
class ContentFileUtilsTest : public ContentTest {};

TEST_F(ContentFileUtilsTest, RelativeNamesAreTriedAgainstEachSearchPathInOrder) {
    put("res/csb/both.csb", "from csb");
    put("both.csb", "from root");
    put("res/csb/only.csb", "only in csb");
    FileUtils& files = FileUtils::instance();
    // Setting the root starts the list afresh: the repository added by the base fixture is gone
    // from the paths checked at the end.
    files.setRoot(dir);
    files.addSearchPath("res/csb");

    EXPECT_EQ(files.readFile("both.csb"), std::optional<std::string>("from root"));
    EXPECT_EQ(files.readFile("only.csb"), std::optional<std::string>("only in csb"));
    EXPECT_EQ(files.readFile("res/csb/only.csb"), std::optional<std::string>("only in csb"));
    EXPECT_EQ(files.fullPath("only.csb"), dir + "/res/csb/only.csb");
    EXPECT_EQ(files.getSearchPaths(), (std::vector<std::string>{dir, dir + "/res/csb"}));
}

TEST_F(ContentFileUtilsTest, AbsolutePathsAreTakenAsTheyAreAndMissingFilesGiveNothing) {
    const std::string abs = put("a/b.txt", "x");
    FileUtils& files = FileUtils::instance();
    // Replaces the whole list, so a/b.txt is no longer found by its relative name although the
    // file exists under dir.
    files.setSearchPaths({dir + "/elsewhere"});
    EXPECT_EQ(files.fullPath(abs), abs);
    EXPECT_EQ(files.fullPath("a/b.txt"), "");
    EXPECT_FALSE(files.readFile("missing.png").has_value());
    EXPECT_FALSE(files.readFile("").has_value());
    // A folder is not a file.
    files.setRoot(dir);
    EXPECT_EQ(files.fullPath("a"), "");
}

TEST_F(ContentFileUtilsTest, AddingASearchPathTwiceKeepsOneEntry) {
    FileUtils& files = FileUtils::instance();
    files.setRoot(dir);
    files.addSearchPath("res/csb");
    files.addSearchPath("res/csb");
    EXPECT_EQ(files.getSearchPaths().size(), 2u);
}

TEST(ContentFilePaths, DirectoryAndJoin) {
    struct Case {
        std::string path, folder;
    } cases[] = {{"res/csb/a.csb", "res/csb"}, {"a.csb", ""}, {"/a.csb", "/"}, {"/x/y/z.png", "/x/y"}};
    for (auto& c : cases) EXPECT_EQ(FileUtils::directoryOf(c.path), c.folder) << c.path;
    EXPECT_EQ(FileUtils::join("res", "a.png"), "res/a.png");
    EXPECT_EQ(FileUtils::join("res/", "a.png"), "res/a.png");
    EXPECT_EQ(FileUtils::join("", "a.png"), "a.png");
    EXPECT_EQ(FileUtils::join("res", "/abs.png"), "/abs.png");
}
