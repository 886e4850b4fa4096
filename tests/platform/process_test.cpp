// Children run from an argument vector: their output, exit codes, the time
// limit that ends a silent child with its group, and temporary files.
#include <morvel/platform.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Appends exactly length bytes and looks for no terminating zero, so output may arrive in several
// pieces. The user pointer must be a std::string.
void collect(const char* data, int length, void* user) { static_cast<std::string*>(user)->append(data, length); }

// A shell script in the working folder, made executable.
std::string script(const char* name, const std::string& body)
{
    const std::string path = std::filesystem::current_path().string() + "/" + name;
    // The stream is a temporary and closes at the end of this statement. That has to happen before
    // the script runs, since its text must be on disk and a file open for writing may refuse to
    // execute.
    std::ofstream(path) << "#!/bin/sh\n" << body;
    chmod(path.c_str(), 0700);
    return path;
}

// Alive and not a zombie waiting for whoever inherited it.
bool running(int pid)
{
    // The third field is the state letter. A process that is gone has no such file, so the reads
    // fail and the answer is false. A name with a space would shift the fields; the helper checked
    // here is a plain sleep.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string pidField, name, state;
    return stat >> pidField >> name >> state && state != "Z" && state != "X";
}

TEST(Process, ArgumentsArriveWholeAndOutputIsRead)
{
    const std::string s = script("args", "for a in \"$@\"; do printf '[%s]' \"$a\"; done\nread x && echo stdin\nexit 3\n");
    // Had a shell parsed this, the quotes would break the command or touch would create a file
    // named pwned.
    const char* odd = "a b;$(touch pwned)'\"|*";
    const char* argv[] = {"args", odd, "-co", "QUALITY=80", "", nullptr};
    std::string out;
    EXPECT_EQ(PlProcessRun(s.c_str(), argv, 5000, collect, &out), 3);
    // Standard input is /dev/null: the read finds nothing.
    EXPECT_EQ(out, std::string("[") + odd + "][-co][QUALITY=80][]");
    EXPECT_NE(access("pwned", F_OK), 0);
}

TEST(Process, ChildInheritsNoFilesOfTheHost)
{
    // Opened without the close-on-exec flag, so this descriptor would pass to the child unless
    // PlProcessRun keeps it back; it would then show as an extra number in the listing.
    std::FILE* held = std::fopen("held.txt", "w");
    ASSERT_NE(held, nullptr);
    const std::string s = script("fds", "ls /proc/self/fd\n");
    const char* argv[] = {"fds", nullptr};
    std::string out;
    EXPECT_EQ(PlProcessRun(s.c_str(), argv, 5000, collect, &out), 0);
    std::fclose(held);
    // Standard input, output and error, and the listing's own directory.
    EXPECT_EQ(out, "0\n1\n2\n3\n");
}

TEST(Process, StandardErrorGoesNowhere)
{
    const std::string s = script("err", "echo out; echo err >&2\n");
    const char* argv[] = {"err", nullptr};
    std::string out;
    EXPECT_EQ(PlProcessRun(s.c_str(), argv, 5000, collect, &out), 0);
    EXPECT_EQ(out, "out\n");
}

TEST(Process, SilentChildIsEndedWithItsGroup)
{
    // The child leaves a helper behind in its group; both must go.
    const std::string s = script("hang", "sleep 30 &\necho $! > helper.pid\necho started\nsleep 30\n");
    const char* argv[] = {"hang", nullptr};
    std::string out;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(PlProcessRun(s.c_str(), argv, 300, collect, &out), PL_PROCESS_ENDED);
    const auto took = std::chrono::steady_clock::now() - start;
    // Both sleeps last 30 seconds, so ending within 5 proves that the 300 ms limit stopped the run
    // and not the script's own end.
    EXPECT_LT(took, std::chrono::seconds(5));
    EXPECT_EQ(out, "started\n");
    int helper = 0;
    std::ifstream("helper.pid") >> helper;
    ASSERT_GT(helper, 0);
    // Gives the system 100 ms to finish ending the helper before its state is read.
    usleep(100000);
    EXPECT_FALSE(running(helper)) << "the helper outlived its group";
}

TEST(Process, ChildThatKeepsRunningAfterClosingItsOutputIsEnded)
{
    // The exec closes the script's standard output while the script goes on sleeping, so the
    // reader sees the end of output from a living child.
    const std::string s = script("linger", "echo bye\nexec >&-\nsleep 30\n");
    const char* argv[] = {"linger", nullptr};
    std::string out;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(PlProcessRun(s.c_str(), argv, 20000, collect, &out), PL_PROCESS_ENDED);
    // The limit is 20 seconds, so finishing within 5 means that the end of output led to the
    // ending, without waiting for the time limit.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(out, "bye\n");
}

TEST(Process, MissingProgramIsNotStarted)
{
    const char* argv[] = {"none", nullptr};
    // -1 means that nothing was started, which keeps it apart from the exit code of a child that
    // ran. No callback is needed for that.
    EXPECT_EQ(PlProcessRun("/nonexistent/program", argv, 1000, nullptr, nullptr), -1);
    EXPECT_STRNE(PlLastError(), "");
    EXPECT_EQ(PlProcessRun(nullptr, argv, 1000, nullptr, nullptr), -1);
}

TEST(Process, TemporaryFilesAreUniqueAndPrivate)
{
    char a[256], b[256];
    const std::string here = std::filesystem::current_path().string();
    // The call creates the file as well as naming it, so the second call finds the first name
    // taken and must give another.
    ASSERT_EQ(PlTempFile(here.c_str(), a, sizeof a), 0);
    ASSERT_EQ(PlTempFile(here.c_str(), b, sizeof b), 0);
    EXPECT_STRNE(a, b);
    struct stat st {};
    ASSERT_EQ(stat(a, &st), 0);
    EXPECT_EQ(st.st_size, 0);
    // The mask drops the file type bits and keeps the permissions: read and write for the owner
    // alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    char small[8];
    EXPECT_NE(PlTempFile(here.c_str(), small, sizeof small), 0);
    EXPECT_NE(PlTempFile("/nonexistent", a, sizeof a), 0);
}

}  // namespace
