// The configuration store: "Tq." keys and their text values, read from one
// file on first use and changed from code by hosts and tests.
#include "core_internal.h"

#include <morvel/core.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace {

using Store = std::map<std::string, std::string>;

struct ConfigState {
    Store keys;
    // Set by the first attempt to read the default file, even a failed one, so that it is not
    // tried again on each look-up.
    bool loaded = false;
    // Only ever goes up. A change call raises it even when it turns out to alter nothing, such as
    // clearing an absent key.
    uint64_t generation = 0;
};

ConfigState& state()
{
    static ConfigState s;
    return s;
}

// A configuration file is a page of keys: anything far larger, or anything
// that is not a regular file (a device, a pipe, a folder), is not one and
// would only be read for ever.
constexpr off_t kConfigMaxBytes = off_t(1) << 20;

// The whole file, or false when it cannot be read or is not a configuration
// file by the rule above.
bool fileText(const std::string& path, std::string& text)
{
    // Non-blocking, so that opening a pipe without a writer returns at once.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    // Checked on the open descriptor, not on the path, so that the file tested is the one read.
    struct stat st = {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kConfigMaxBytes;
    if (ok) {
        // Read one byte past the bound: a file that grew meanwhile is refused.
        text.resize(size_t(kConfigMaxBytes) + 1);
        size_t got = 0;
        for (ssize_t n; got < text.size(); got += size_t(n)) {
            n = ::read(fd, &text[got], text.size() - got);
            // An interrupted read is retried. n becomes 0 first because the loop step adds it to
            // got, and -1 would wrap there.
            if (n < 0 && errno == EINTR) {
                n = 0;
                continue;
            }
            // Zero is the end of the file and a success; a negative count is a read error.
            if (n <= 0) {
                ok = n == 0;
                break;
            }
        }
        ok = ok && got <= size_t(kConfigMaxBytes);
        text.resize(got);
    }
    ::close(fd);
    return ok;
}

// Adds the file's keys to out, a later line winning over an earlier one with the same key. Lines
// without "=" or with an empty key are skipped. An unreadable file gives false with out untouched.
bool readFile(const std::string& path, Store& out)
{
    std::string text;
    if (!fileText(path, text))
        return false;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // A NUL byte is no text: every reader would see the value cut short
        // there (a name naming another file, "12\0x" read as 12).
        if (line.find('\0') != std::string::npos)
            continue;
        // A "#" starts a comment anywhere in the line: "Tq.A = 5 # five" stores "5" under "Tq.A".
        const size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        // The first "=" splits the line, so a value may hold more of them: "a=b=c" gives key "a"
        // and value "b=c".
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = morvel::core::trim(line.substr(0, eq));
        if (!key.empty())
            out[key] = morvel::core::trim(line.substr(eq + 1));
    }
    return true;
}

// Every access to the keys from outside comes through here, except a full replacement by
// TqConfigLoadFile. A default file that cannot be read leaves the store empty, which is no error.
Store& store()
{
    ConfigState& s = state();
    if (!s.loaded) {
        s.loaded = true;
        const char* named = std::getenv("MORVEL_CONFIG");
        // An empty MORVEL_CONFIG counts as unset.
        const std::string path = named && *named ? std::string(named) : morvel::core::appHome() + "/morvel.cfg";
        readFile(path, s.keys);
        ++s.generation;
    }
    return s.keys;
}

// The store about to be changed.
Store& changing()
{
    // Load before the change: otherwise the first look-up afterwards would read the file over it.
    Store& keys = store();
    ++state().generation;
    return keys;
}

// Hands back a copy, which stays good when the store changes later. A null key counts as an absent
// one.
std::optional<std::string> value(const char* key)
{
    if (!key)
        return std::nullopt;
    const Store& keys = store();
    const auto it = keys.find(key);
    if (it == keys.end())
        return std::nullopt;
    return it->second;
}

// The whole text must be the number; trailing garbage makes it malformed.
bool parseDouble(const std::string& text, double* out)
{
    // Needed because strtod converts nothing in an empty text and leaves end on the terminator,
    // which would pass below as 0.
    if (text.empty())
        return false;
    // strtod sets errno on a range error but does not clear it on success.
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // The finite test turns away "inf" and "nan", which strtod accepts as numbers.
    if (errno == ERANGE || *end != '\0' || !std::isfinite(v))
        return false;
    *out = v;
    return true;
}

bool parseInt(const std::string& text, int* out)
{
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // long can be wider than int, so a value such as 3000000000 may convert without ERANGE and
    // still not fit.
    if (errno == ERANGE || *end != '\0' || v < INT_MIN || v > INT_MAX)
        return false;
    *out = static_cast<int>(v);
    return true;
}

// Any other word returns false and leaves out alone, so callers can tell a malformed value from a
// plain "no".
bool parseYesNo(const std::string& text, int* out)
{
    static const char* const yes[] = {"yes", "y", "true", "on", "1"};
    static const char* const no[] = {"no", "n", "false", "off", "0"};
    for (const char* word : yes)
        if (morvel::core::sameWord(text, word)) {
            *out = 1;
            return true;
        }
    for (const char* word : no)
        if (morvel::core::sameWord(text, word)) {
            *out = 0;
            return true;
        }
    return false;
}

// A key may not hold the characters that end it in a file: "=" splits the line and "#" starts a
// comment.
bool validKey(const char* key)
{
    if (!key || !*key)
        return false;
    for (const char* p = key; *p; ++p)
        if (std::isspace(static_cast<unsigned char>(*p)) || *p == '=' || *p == '#' || std::iscntrl(static_cast<unsigned char>(*p)))
            return false;
    return true;
}

struct PaletteName {
    const char* name;
    int index;
};

// Names of the entries of the display's default palette.
constexpr PaletteName kPaletteNames[] = {
    {"black", 0},      {"green", 1},       {"red", 2},           {"brown", 3},         {"orange", 4},
    {"cyan", 5},       {"magenta", 6},     {"darkgrey", 7},      {"blue", 8},          {"lightblue", 9},
    {"lightgreen", 10}, {"lightcyan", 11}, {"lightred", 12},     {"lightmagenta", 13}, {"grey", 14},
    {"white", 15},     {"yellow", 17},     {"purple", 19},
};
// Bounds the indices given as numbers. Not every index has a name: 16 and 18, for example, can
// only be given as numbers.
constexpr int kPaletteSize = 32;

} // namespace

// Replaces the whole store instead of merging. The file is read into a separate map first, so a
// failure keeps the old keys and the generation.
int TqConfigLoadFile(const char* path)
{
    if (!path || !*path)
        return 1;
    Store fresh;
    if (!readFile(path, fresh))
        return 1;
    ConfigState& s = state();
    s.keys = std::move(fresh);
    // Keeps a later look-up from adding the default file's keys to these.
    s.loaded = true;
    ++s.generation;
    return 0;
}

// Line breaks are refused because a value in a file is a single line; blanks around the text are
// trimmed as they are there.
int TqConfigSet(const char* key, const char* text)
{
    if (!validKey(key) || !text || std::strpbrk(text, "\r\n"))
        return 1;
    changing()[key] = morvel::core::trim(text);
    return 0;
}

// Returns 0 when the key was there and is gone, 1 when there was nothing to remove.
int TqConfigClear(const char* key)
{
    if (!key)
        return 1;
    return changing().erase(key) == 1 ? 0 : 1;
}

// The store still counts as loaded afterwards, so the default file is not read again.
void TqConfigClearAll()
{
    changing().clear();
}

uint64_t TqConfigGeneration()
{
    // Forces the first load, so that its own step in the generation is counted before the number
    // is handed out. A value read earlier is still current while this number stays the same.
    store();
    return state().generation;
}

int TqConfigVal(const char* key, double* out)
{
    const auto v = value(key);
    double d;
    if (!out || !v || !parseDouble(*v, &d))
        return 1;
    *out = d;
    return 0;
}

int TqConfigInt(const char* key, int* out)
{
    const auto v = value(key);
    int i;
    if (!out || !v || !parseInt(*v, &i))
        return 1;
    *out = i;
    return 0;
}

int TqConfigYesOrNo(const char* key, int* out)
{
    const auto v = value(key);
    int yes;
    if (!out || !v || !parseYesNo(*v, &yes))
        return 1;
    *out = yes;
    return 0;
}

// size includes the terminator: a value of 4 characters needs a size of at least 5. A longer value
// is refused, not cut, and the buffer stays as it was.
int TqConfigString(const char* key, int size, char* buffer)
{
    const auto v = value(key);
    if (!buffer || size < 1 || !v || v->size() > static_cast<size_t>(size) - 1)
        return 1;
    std::memcpy(buffer, v->c_str(), v->size() + 1);
    return 0;
}

// Takes three numbers from 0 to 255 separated by blanks, a comma or both, such as "255, 128 0".
// The outputs are written only once the whole text has passed.
int TqConfigRGB(const char* key, int* r, int* g, int* b)
{
    const auto v = value(key);
    if (!r || !g || !b || !v)
        return 1;
    int rgb[3];
    const char* p = v->c_str();
    for (int i = 0; i < 3; ++i) {
        while (std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        if (i > 0 && *p == ',') {
            ++p;
            while (std::isspace(static_cast<unsigned char>(*p)))
                ++p;
        }
        // strtol would accept a sign; asking for a digit first rules out negatives, so only the
        // upper bound is tested below.
        if (!std::isdigit(static_cast<unsigned char>(*p)))
            return 1;
        char* end = nullptr;
        const long c = std::strtol(p, &end, 10);
        // Also catches overflow, where strtol returns LONG_MAX.
        if (c > 255)
            return 1;
        rgb[i] = static_cast<int>(c);
        p = end;
    }
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    if (*p)
        return 1;
    *r = rgb[0];
    *g = rgb[1];
    *b = rgb[2];
    return 0;
}

// Returns the 1-based position of the value in the list, leaving 0 for an absent key or a value
// that is not listed.
int TqConfigOpt(const char* key, const char* list)
{
    const auto v = value(key);
    if (!v || !list)
        return 0;
    char option[256];
    for (int i = 0; TqStrParse256(list, i, option) == 0; ++i)
        if (morvel::core::sameWord(*v, option))
            return i + 1;
    return 0;
}

// An absent or malformed value reads as no.
int TqConfigYes(const char* key)
{
    int yes = 0;
    return TqConfigYesOrNo(key, &yes) == 0 && yes;
}

int TqConfigColor(const char* key)
{
    const auto v = value(key);
    if (!v)
        return -1;
    int index;
    // A value that is a number is settled here and not looked up as a name: "17" and "yellow" both
    // give 17, while "40" gives -1.
    if (parseInt(*v, &index))
        return index >= 0 && index < kPaletteSize ? index : -1;
    for (const PaletteName& entry : kPaletteNames)
        if (morvel::core::sameWord(*v, entry.name))
            return entry.index;
    return -1;
}
