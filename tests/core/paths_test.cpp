/*
 * Checks how names are turned into paths, which names the finders refuse, and the file helpers
 * beside them. The fixture builds a small home folder under the working directory and points
 * MORVEL_HOME at it, so the finders meet known files. Finders work in place: the buffer holds the
 * name on entry and the full path on success. They return non-zero when something is found,
 * whereas TqPathReal, TqPathName, TqPathDir, TqFileOpen and tqstat return 0 for success.
 */
#include <morvel/core.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// A home of the test's own:
//   home/supp/DEF_SHEET, home/supp/icons/ICON001.png, home/supp/icons/deep/far.txt,
//   home/shaders/ (a folder), and secret.txt beside the home.
class Paths : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Everything is created under the working directory, which therefore has to be writable.
        root = fs::current_path();
        home = root / "home";
        // Folders that already exist are no error, so the set-up can run again for each test.
        fs::create_directories(home / "supp" / "icons" / "deep");
        fs::create_directories(home / "shaders");
        touch(home / "supp" / "DEF_SHEET");
        touch(home / "supp" / "icons" / "ICON001.png");
        touch(home / "supp" / "icons" / "deep" / "far.txt");
        touch(home / "top.txt");
        touch(root / "secret.txt");
        setenv("MORVEL_HOME", home.c_str(), 1);
    }
    static void touch(const fs::path& p) { std::ofstream(p) << "x"; }

    // Runs a finder on a copy of name in a buffer of size bytes.
    template <typename F>
    std::string find(F finder, const std::string& name, int size = 512, int* rc = nullptr)
    {
        // The zero fill and the copy of at most size - 1 characters keep the buffer terminated,
        // even where a name is cut.
        std::string buf(static_cast<size_t>(size), '\0');
        std::strncpy(buf.data(), name.c_str(), buf.size() - 1);
        const int r = finder(buf.data(), size);
        if (rc)
            *rc = r;
        // A miss becomes an empty string; rc tells the return value itself where a test needs it.
        return r ? std::string(buf.c_str()) : std::string();
    }

    fs::path root, home;
};

TEST_F(Paths, FindInSearchesTheFolderToTheGivenDepth)
{
    // Depth 1 looks in the folder itself and each further level adds one layer of subfolders, so
    // far.txt, two folders down, needs 3.
    auto in = [](int depth) { return [depth](char* n, int s) { return TqPathFindIn(n, s, "supp", depth); }; };
    EXPECT_EQ(find(in(1), "DEF_SHEET"), (home / "supp" / "DEF_SHEET").string());
    EXPECT_EQ(find(in(1), "ICON001.png"), "");
    EXPECT_EQ(find(in(2), "ICON001.png"), (home / "supp" / "icons" / "ICON001.png").string());
    EXPECT_EQ(find(in(2), "far.txt"), "");
    EXPECT_EQ(find(in(3), "far.txt"), (home / "supp" / "icons" / "deep" / "far.txt").string());
    // A name may bring its own subfolder, which is then not counted against the depth.
    EXPECT_EQ(find(in(1), "icons/ICON001.png"), (home / "supp" / "icons" / "ICON001.png").string());
    EXPECT_EQ(find(in(1), "missing"), "");
}

TEST_F(Paths, NamesThatClimbOutAreRefused)
{
    auto supp = [](char* n, int s) { return TqPathFindIn(n, s, "supp", 3); };
    // Several of these lead to files that exist, so a miss would not explain the refusal. The last
    // begins with the permitted folder as text and yet ends outside it, so comparing prefixes is
    // not enough.
    for (const std::string& name : {std::string("../secret.txt"), std::string("../../secret.txt"),
                                    std::string("icons/../../top.txt"), (root / "secret.txt").string(),
                                    std::string("/etc/passwd"), (home / "supp" / ".." / ".." / "secret.txt").string()}) {
        int rc = -1;
        std::string buf(512, '\0');
        std::strcpy(buf.data(), name.c_str());
        rc = TqPathFindIn(buf.data(), 512, "supp", 3);
        EXPECT_EQ(rc, 0) << name;
        // A refused name must come back unchanged, since the buffer is both input and output.
        EXPECT_EQ(std::string(buf.c_str()), name) << "buffer untouched";
        EXPECT_EQ(find(TqPathFind, name), "") << name;
        EXPECT_EQ(find(DmPathFind, name), "") << name;
        EXPECT_EQ(find(DmFileFind, name), "") << name;
    }
    // An absolute path is accepted when it lies inside the searched folder.
    EXPECT_EQ(find(supp, (home / "supp" / "DEF_SHEET").string()), (home / "supp" / "DEF_SHEET").string());
    char name[64] = "secret.txt";
    // The folder argument is held to the home as well: secret.txt does exist under "..", but is
    // not returned.
    EXPECT_EQ(TqPathFindIn(name, sizeof name, "..", 1), 0);
    EXPECT_EQ(TqPathFindIn(name, sizeof name, "/tmp", 1), 0);
}

TEST_F(Paths, ResultsThatDoNotFitAreRefused)
{
    const std::string full = (home / "supp" / "DEF_SHEET").string();
    // One byte more than the length, for the terminator; a buffer one byte smaller must give a
    // refusal, not a shortened path.
    const int exact = static_cast<int>(full.size()) + 1;
    auto in = [](char* n, int s) { return TqPathFindIn(n, s, "supp", 1); };
    int rc = -1;
    EXPECT_EQ(find(in, "DEF_SHEET", exact, &rc), full);
    EXPECT_EQ(find(in, "DEF_SHEET", exact - 1, &rc), "");
    EXPECT_EQ(rc, 0);
    // With no terminator within the given size there is no name to read, and reading on would
    // leave the array.
    char unterminated[4] = {'D', 'E', 'F', '_'};
    EXPECT_EQ(TqPathFindIn(unterminated, sizeof unterminated, "supp", 1), 0);
}

TEST_F(Paths, SearchPathHomeSupportThenPrograms)
{
    EXPECT_EQ(find(TqPathFind, "shaders"), (home / "shaders").string());
    EXPECT_EQ(find(TqPathFind, "top.txt"), (home / "top.txt").string());
    EXPECT_EQ(find(TqPathFind, "DEF_SHEET"), (home / "supp" / "DEF_SHEET").string());
    // TqPathFind accepts folders and DmPathFind does not.
    EXPECT_EQ(find(DmPathFind, "shaders"), "") << "folders are not files";
    EXPECT_EQ(find(DmFileFind, "DEF_SHEET"), (home / "supp" / "DEF_SHEET").string());

    fs::create_directories(root / "bin");
    touch(root / "bin" / "converter");
    // The relative entry comes first, so the search has to get past it to reach the absolute one.
    setenv("PATH", ("relative:" + (root / "bin").string()).c_str(), 1);
    EXPECT_EQ(find(TqPathFind, "converter"), (root / "bin" / "converter").string());
    // The file exists at this path from the working directory, yet a name with a slash is not
    // looked up through PATH.
    EXPECT_EQ(find(TqPathFind, "bin/converter"), "") << "PATH takes plain names only";
}

TEST_F(Paths, RealNameAndDir)
{
    char out[512];
    // A first argument of 0 resolves against the home, 1 against the working directory.
    ASSERT_EQ(TqPathReal(0, "shaders", out, sizeof out), 0);
    EXPECT_EQ(std::string(out), (home / "shaders").string());
    // The path is worked out as text, since neither a nor b exists: "." goes, ".." cancels a and
    // the last slash is dropped.
    ASSERT_EQ(TqPathReal(1, "./a/../b/", out, sizeof out), 0);
    EXPECT_EQ(std::string(out), (root / "b").string());
    std::strcpy(out, "x/./y");
    ASSERT_EQ(TqPathReal(1, out, out, sizeof out), 0) << "out may be the name";
    EXPECT_EQ(std::string(out), (root / "x" / "y").string());
    char tiny[4] = "abc";
    EXPECT_NE(TqPathReal(0, "shaders", tiny, sizeof tiny), 0);
    EXPECT_STREQ(tiny, "abc");

    // The split is at the last slash. Without one the folder is ".", a file in the root keeps "/",
    // and a trailing slash leaves an empty name.
    struct {
        const char* path;
        const char* name;
        const char* dir;
    } cases[] = {{"/a/b/c.png", "c.png", "/a/b"}, {"c.png", "c.png", "."}, {"/c", "c", "/"}, {"a/", "", "a"}};
    for (const auto& c : cases) {
        char n[64], d[64];
        ASSERT_EQ(TqPathName(c.path, n, sizeof n), 0);
        ASSERT_EQ(TqPathDir(c.path, d, sizeof d), 0);
        EXPECT_STREQ(n, c.name) << c.path;
        EXPECT_STREQ(d, c.dir) << c.path;
    }
    char small[3];
    EXPECT_NE(TqPathDir("/abc/d", small, sizeof small), 0);
}

TEST_F(Paths, FilesOpenStatAndTemp)
{
    // Starting from a non-null value shows that a failed open writes null.
    FILE* f = reinterpret_cast<FILE*>(0x1);
    // Repeated letters and the C library's extensions, such as ",ccs=" and "e", are refused along
    // with plain nonsense.
    for (const char* bad : {"", "x", "rw", "r+b+", "wbb", "r,ccs=UTF-8", "we"}) {
        EXPECT_NE(TqFileOpen(&f, "out.bin", bad), 0) << bad;
        EXPECT_EQ(f, nullptr);
    }
    EXPECT_NE(TqFileOpen(&f, "no/such/dir/file", "w"), 0);
    EXPECT_EQ(f, nullptr);
    ASSERT_EQ(TqFileOpen(&f, "out.bin", "wb+"), 0);
    ASSERT_NE(f, nullptr);
    std::fputs("12345", f);
    std::fclose(f);

    EXPECT_TRUE(TqFileExists("out.bin"));
    EXPECT_TRUE(TqFileExists(home.c_str()));
    EXPECT_FALSE(TqFileExists("nothing"));
    EXPECT_FALSE(TqFileExists(""));

    struct tqstat st;
    // The function and the struct share a name, so the type needs the word struct in front.
    ASSERT_EQ(tqstat("out.bin", &st), 0);
    EXPECT_EQ(st.size, 5);
    struct stat real;
    ::stat("out.bin", &real);
    EXPECT_EQ(st.mtime, static_cast<int64_t>(real.st_mtime));
    EXPECT_NE(tqstat("nothing", &st), 0);

    // The trailing slash is dropped, and the later change shows that the variable is read again on
    // each call.
    setenv("TMPDIR", "/var/tmp/", 1);
    EXPECT_STREQ(TgPathTemp(), "/var/tmp");
    unsetenv("TMPDIR");
    EXPECT_STREQ(TgPathTemp(), "/tmp");
}

TEST(AppHome, FromTheEnvironmentElseTheDataFolder)
{
    setenv("MORVEL_HOME", "/opt/morvel/data/", 1);
    EXPECT_STREQ(TqAppHome(), "/opt/morvel/data");
    unsetenv("MORVEL_HOME");
    const std::string home = TqAppHome();
    // The installed data folder when there is one, else the build tree's.
    EXPECT_TRUE(fs::path(home).is_absolute());
    // Finding this file shows that the folder really holds the data and is not just a well-formed
    // path.
    EXPECT_TRUE(fs::is_regular_file(fs::path(home) / "supp" / "Disp.ALERT")) << home;
}

} // namespace
