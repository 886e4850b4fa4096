// The configuration file as the store reads it, the typed reads of every
// key it names, and the display start-up's reads of every key it knows.
#include <morvel/core.h>
#include <morvel/disp/config.h>
#include <morvel/platform.h>

#include "fuzz_support.h"

#include <cctype>
#include <cstring>
#include <map>
#include <string>

namespace {

void readEveryWay(const char* key)
{
    double d = 0;
    int i = 0, r = -1, g = -1, b = -1;
    TqConfigVal(key, &d);
    TqConfigInt(key, &i);
    if (TqConfigYesOrNo(key, &i) == 0)
        FUZZ_CHECK(i == 0 || i == 1);
    // Sizes around the edges: a string that is written fits, terminator and all.
    for (int size : {1, 2, 8, 255, 1024}) {
        std::string buffer(size_t(size) + 16, '\x7f');
        if (TqConfigString(key, size, buffer.data()) == 0)
            FUZZ_CHECK(std::memchr(buffer.data(), 0, size_t(size)) != nullptr);
        for (size_t k = size_t(size); k < buffer.size(); ++k)
            FUZZ_CHECK(buffer[k] == '\x7f');
    }
    if (TqConfigRGB(key, &r, &g, &b) == 0)
        FUZZ_CHECK(r >= 0 && r <= 255 && g >= 0 && g <= 255 && b >= 0 && b <= 255);
    const int option = TqConfigOpt(key, "a, yes,,Medium ,3");
    FUZZ_CHECK(option >= 0 && option <= 5);
    TqConfigYes(key);
    const int colour = TqConfigColor(key);
    FUZZ_CHECK(colour >= -1 && colour <= 31);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = morvel::fuzz::scratchFolder() + "/fuzz.cfg";
    if (!morvel::fuzz::writeFile(path, data, size))
        return 0;
    if (TqConfigLoadFile(path.c_str()) != 0)
        return 0;
    morvel::fuzz::quietLog();

    // The file as its syntax says: '#' ends a line's text, the first '='
    // splits key from value, white space around both dropped, a later line
    // wins, a line holding a NUL byte is no text.
    std::map<std::string, std::string> expected;
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (line.find('\0') != std::string::npos)
            continue;
        line = line.substr(0, line.find('#'));
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = morvel::fuzz::trimmed(line.substr(0, eq));
        if (!key.empty())
            expected[key] = morvel::fuzz::trimmed(line.substr(eq + 1));
    }
    for (const auto& [key, value] : expected) {
        readEveryWay(key.c_str());
        // A value is read whole or not at all: never cut short.
        std::string buffer(4096, '\0');
        if (TqConfigString(key.c_str(), int(buffer.size()), buffer.data()) == 0)
            FUZZ_CHECK(buffer.c_str() == value);
    }

    // The start-up's own reads: every display key, with its form and rule.
    TqDispCfgInit(1);
    TqDispBgInit(1);
    // The screen facts from the configuration: callers divide by them.
    int width = 0, height = 0, widthMM = 0, heightMM = 0;
    PlScreenSize(&width, &height);
    PlScreenSizeMM(&widthMM, &heightMM);
    FUZZ_CHECK(width > 0 && height > 0 && widthMM > 0 && heightMM > 0 && PlScreenDpi() > 0);
    morvel::fuzz::quietLog();
    return 0;
}
