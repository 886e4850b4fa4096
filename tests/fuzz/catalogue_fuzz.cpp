// Catalogue files as the core reads them, and the lookups and log entries
// that read their texts back, under a home folder of the target's own.
#include <morvel/core.h>

#include "fuzz_support.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

namespace {

std::string home()
{
    static const std::string folder = [] {
        const std::string h = morvel::fuzz::scratchFolder() + "/home";
        std::filesystem::create_directories(h + "/supp");
        setenv("MORVEL_HOME", h.c_str(), 1);
        return h;
    }();
    return folder;
}

void lookUp(int handle, int number)
{
    const char* text = TqMsg(handle, number);
    FUZZ_CHECK(text != nullptr);
    FUZZ_CHECK(std::strchr(text, '\n') == nullptr);
    TqErrLogNum(handle, number, text, 0);
    TqErrLogFmt(handle, number, "%d: %s", 0, number, text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    morvel::fuzz::Input in(data, size);
    const std::string name = in.text(40);
    const int numbers[] = {in.take<int>(), in.take<int>(), in.take<int>()};
    const std::vector<uint8_t> content = in.rest();
    if (!morvel::fuzz::writeFile(home() + "/supp/Fuzz.MSG", content.data(), content.size()))
        return 0;
    morvel::fuzz::quietLog();

    int handle = 0;
    if (TqMsgLoadFile("Fuzz.MSG", &handle) == 0) {
        FUZZ_CHECK(handle > 0);
        FUZZ_CHECK(std::strcmp(TqErrCatalogName(handle), "Fuzz.MSG") == 0);
        // Every entry as the file's syntax says (its number, white space,
        // its text; a later line wins; a line holding a NUL byte is no
        // entry) reads back whole.
        std::map<int, std::string> expected;
        const std::string text(content.begin(), content.end());
        for (size_t at = 0; at < text.size();) {
            size_t end = text.find('\n', at);
            if (end == std::string::npos)
                end = text.size();
            const std::string line = morvel::fuzz::trimmed(text.substr(at, end - at));
            at = end + 1;
            if (line.empty() || !std::isdigit(static_cast<unsigned char>(line[0])) ||
                line.find('\0') != std::string::npos)
                continue;
            char* after = nullptr;
            const long number = std::strtol(line.c_str(), &after, 10);
            const size_t used = size_t(after - line.c_str());
            if (used < line.size() && !std::isspace(static_cast<unsigned char>(line[used])))
                continue;
            if (number >= 0 && number <= 1000000)
                expected[int(number)] = morvel::fuzz::trimmed(line.substr(used));
        }
        for (const auto& [number, entry] : expected) {
            lookUp(handle, number);
            FUZZ_CHECK(TqMsg(handle, number) == entry);
        }
        for (int n : numbers)
            lookUp(handle, n);
    }
    // A hostile catalogue name: loaded only as one file of supp, if at all.
    int other = 0;
    if (TqErrLoadFile(name.c_str(), &other) == 0) {
        FUZZ_CHECK(other > 0);
        FUZZ_CHECK(name.find('/') == std::string::npos && name != "." && name != "..");
        lookUp(other, numbers[0]);
    }
    for (int n : numbers) {
        lookUp(n, n);
        TqErrCatalogName(n);
    }
    TqErrLogMsg(numbers[1], numbers[2] & 1, name.c_str(), 0, name.c_str());
    if (numbers[0] & 1)
        TqMsgFree();
    morvel::fuzz::quietLog();
    return 0;
}
