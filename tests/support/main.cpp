// Test main: every test process runs in a fresh temporary working directory,
// so files a test writes (the module log "./log.txt", plot files) never meet
// another test's. The directory is removed again when the tests pass.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);

    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/morvel-test-XXXXXX";
    char* dir = mkdtemp(pattern.data());
    if (!dir || chdir(dir) != 0) {
        std::perror("morvel test: temporary working directory");
        return 2;
    }

    int rc = RUN_ALL_TESTS();
    if (rc == 0 && !std::getenv("MORVEL_KEEP_TEST_DIR")) {
        std::error_code ec;
        std::filesystem::current_path("/", ec);
        std::filesystem::remove_all(dir, ec);
    }
    return rc;
}
