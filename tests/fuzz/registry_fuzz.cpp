// The registry store: a values file as it may lie on disk, rewritten with a
// value under a hostile key and value name. Nothing may land outside the
// store's folder, and what was stored reads back as it was given.
#include <morvel/core.h>

#include "fuzz_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

const fs::path& configHome()
{
    static const fs::path folder = [] {
        const fs::path h = fs::path(morvel::fuzz::scratchFolder()) / "config";
        fs::create_directories(h);
        setenv("XDG_CONFIG_HOME", h.c_str(), 1);
        return h;
    }();
    return folder;
}

// The store's escape of a value, as the file holds it.
std::string escaped(const std::string& value)
{
    std::string out;
    for (char c : value) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

// Every file below the configuration home lies below its registry folder.
void checkNothingOutside()
{
    std::error_code ec;
    const fs::path store = configHome() / "morvel" / "registry";
    for (auto it = fs::recursive_directory_iterator(configHome(), ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        const std::string p = it->path().string();
        FUZZ_CHECK(p.compare(0, store.string().size() + 1, store.string() + "/") == 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    morvel::fuzz::Input in(data, size);
    const std::string key = in.text(60);
    const std::string valueName = in.text(30);
    const std::string value = in.text(80);
    const std::vector<uint8_t> existing = in.rest();

    std::error_code ec;
    fs::remove_all(configHome() / "morvel", ec);
    // The values file of "Fuzz\Old" holds whatever was left on disk.
    const fs::path old = configHome() / "morvel" / "registry" / "Fuzz";
    fs::create_directories(old, ec);
    morvel::fuzz::writeFile((old / "Old.values").string(), existing.data(), existing.size());

    if (TqRegistrySet(0, "Fuzz\\Old", valueName.c_str(), value.c_str()) == 0) {
        std::ifstream file(old / "Old.values", std::ios::binary);
        std::string line;
        int found = 0;
        while (std::getline(file, line))
            if (line == valueName + "=" + escaped(value))
                ++found;
        FUZZ_CHECK(found == 1);
    }
    TqRegistrySet(0, key.c_str(), valueName.c_str(), value.c_str());
    checkNothingOutside();
    return 0;
}
