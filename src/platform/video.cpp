// Video-controller inquiry: what the kernel's DRM nodes say about each card,
// else what the GL implementation says about itself.

#include "platform_internal.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace morvel::platform;

namespace {

const char* const kDrmRoot = "/sys/class/drm";

// Only the first line of a file is used. A missing file, an unreadable one and a blank one all
// give false, so callers can chain alternatives with || and take the first that has text.
bool readLine(const std::string& path, std::string& line)
{
    std::ifstream in(path);
    if (!in || !std::getline(in, line))
        return false;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return !line.empty();
}

// The flag is raised together with the text, so a field whose flag is still 0 was never filled.
// Text longer than the field is cut to size - 1 characters and still ends in a NUL.
void putText(char* field, size_t size, const std::string& text, unsigned char& has)
{
    std::snprintf(field, size, "%s", text.c_str());
    has = 1;
}

// "card0", "card1": the cards themselves, not their connectors ("card0-HDMI-A-1").
bool isCardNode(const char* name)
{
    // The prefix test comes first: once it passes, name[4] is at worst the terminating NUL. A bare
    // "card" without a number is refused.
    if (std::strncmp(name, "card", 4) != 0 || !name[4])
        return false;
    for (const char* p = name + 4; *p; ++p)
        if (*p < '0' || *p > '9')
            return false;
    return true;
}

// A link to "../../bus/pci/drivers/foo" gives "foo". A path that is missing or is no symbolic link
// gives an empty string, which callers read as "no driver".
std::string linkBase(const std::string& path)
{
    char target[512];
    // readlink writes no terminator, so one byte of the buffer is held back for the NUL set below.
    const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
    if (n <= 0)
        return {};
    target[n] = '\0';
    const char* slash = std::strrchr(target, '/');
    return slash ? slash + 1 : target;
}

// The first mode of the first connected connector of the card, "1920x1080".
bool connectorResolution(const std::string& card, int& width, int& height)
{
    DIR* dir = opendir(kDrmRoot);
    if (!dir)
        return false;
    std::vector<std::string> connectors;
    // With the hyphen in the prefix, "card1" does not pick up the connectors of "card10".
    const std::string prefix = card + "-";
    while (dirent* e = readdir(dir))
        if (std::strncmp(e->d_name, prefix.c_str(), prefix.size()) == 0)
            connectors.emplace_back(e->d_name);
    closedir(dir);
    // readdir promises no order; sorting makes the "first" connector the same one on each call.
    std::sort(connectors.begin(), connectors.end());
    for (const std::string& c : connectors) {
        std::string status, mode;
        const std::string base = std::string(kDrmRoot) + "/" + c;
        // The whole word is compared, since "disconnected" also contains "connected".
        if (!readLine(base + "/status", status) || status != "connected")
            continue;
        // A connected connector whose mode list is empty does not end the search; the next one is
        // tried.
        if (readLine(base + "/modes", mode) && std::sscanf(mode.c_str(), "%dx%d", &width, &height) == 2)
            return true;
    }
    return false;
}

// Each fact is looked up on its own, and one that is not found leaves its flag as it was. The
// caller must therefore pass a cleared record.
void describeDrmCard(const std::string& card, PlVideoController& v)
{
    const std::string dev = std::string(kDrmRoot) + "/" + card + "/device";
    const std::string driver = linkBase(dev + "/driver");
    std::string vendor, device, text;
    readLine(dev + "/vendor", vendor);
    readLine(dev + "/device", device);
    // A published label wins, then the product name. Failing both, a name is put together: driver
    // "foo", vendor "0x1234" and device "0x5678" give "foo 0x1234:0x5678". The card's node name
    // stands in for a missing driver, and without a vendor the ids are left out.
    if (readLine(dev + "/label", text) || readLine(dev + "/product_name", text))
        putText(v.name, sizeof v.name, text, v.hasName);
    else if (!vendor.empty() || !driver.empty())
        putText(v.name, sizeof v.name,
                (driver.empty() ? card : driver) + (vendor.empty() ? "" : " " + vendor + ":" + device), v.hasName);
    if (!driver.empty()) {
        // A module that publishes no version is reported by its driver name instead.
        std::string version;
        if (readLine("/sys/module/" + driver + "/version", version))
            putText(v.driverVersion, sizeof v.driverVersion, version, v.hasDriverVersion);
        else
            putText(v.driverVersion, sizeof v.driverVersion, driver, v.hasDriverVersion);
    }
    // Only some drivers publish their dedicated memory (bytes).
    if (readLine(dev + "/mem_info_vram_total", text)) {
        // Base 0 accepts decimal as well as 0x notation: 8589934592 bytes become 8192 MB.
        const unsigned long long bytes = std::strtoull(text.c_str(), nullptr, 0);
        v.memoryMB = static_cast<int>(bytes / (1024ull * 1024ull));
        v.hasMemory = 1;
    }
    if (connectorResolution(card, v.horizontalRes, v.verticalRes))
        v.hasHorizontal = v.hasVertical = 1;
}

// An empty list, also returned when the directory cannot be opened, sends PlVideoControllers to
// the GL fallback. The order is that of text, so "card10" comes before "card2".
std::vector<std::string> drmCards()
{
    std::vector<std::string> cards;
    if (DIR* dir = opendir(kDrmRoot)) {
        while (dirent* e = readdir(dir))
            if (isCardNode(e->d_name))
                cards.emplace_back(e->d_name);
        closedir(dir);
    }
    std::sort(cards.begin(), cards.end());
    return cards;
}

// "4.5 (Compatibility Profile) Mesa 22.3.6" names its driver after the
// GL version and profile: "Mesa 22.3.6".
std::string driverFromGlVersion(const char* version)
{
    std::string v = version;
    size_t from = v.find(')');
    from = from == std::string::npos ? v.find(' ') : from + 1;
    if (from == std::string::npos)
        return v;
    v = v.substr(from);
    v.erase(0, v.find_first_not_of(' '));
    return v;
}

// glGetString needs a current context, so without one the EGL display is asked instead. A name is
// the least that counts as an answer: a version alone still gives false.
bool describeGlImplementation(PlVideoController& v)
{
    if (PlGlCurrentContext()) {
        const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        if (renderer && *renderer)
            putText(v.name, sizeof v.name, renderer, v.hasName);
        if (version && *version)
            putText(v.driverVersion, sizeof v.driverVersion, driverFromGlVersion(version), v.hasDriverVersion);
    } else if (EglDisplay* d = surfacelessDisplay()) {
        const char* vendor = eglQueryString(d->egl, EGL_VENDOR);
        const char* version = eglQueryString(d->egl, EGL_VERSION);
        if (vendor && *vendor)
            putText(v.name, sizeof v.name, vendor, v.hasName);
        if (version && *version)
            putText(v.driverVersion, sizeof v.driverVersion, version, v.hasDriverVersion);
    }
    if (!v.hasName)
        return false;
    // PlScreenSize falls back to configured or default sizes and so always has values to give;
    // both flags can be raised without a test.
    PlScreenSize(&v.horizontalRes, &v.verticalRes);
    v.hasHorizontal = v.hasVertical = 1;
    return true;
}

} // namespace

// On success count holds the number of records written, not the number of cards: three cards and a
// capacity of 2 give 2. A capacity of 0 with a null out is allowed.
int PlVideoControllers(PlVideoController* out, int capacity, int* count)
{
    if (!count || capacity < 0 || (capacity > 0 && !out))
        return fail(1, "no place for the video controllers given");
    *count = 0;
    const std::vector<std::string> cards = drmCards();
    if (!cards.empty()) {
        for (const std::string& card : cards) {
            if (*count >= capacity)
                break;
            PlVideoController& v = out[*count];
            // The caller's array may hold old data, and describeDrmCard only raises flags, so each
            // record is cleared first.
            v = PlVideoController{};
            describeDrmCard(card, v);
            ++*count;
        }
        return 0;
    }
    // A local record is filled so that the GL implementation is asked even at capacity 0, where
    // out may be null.
    PlVideoController v{};
    if (!describeGlImplementation(v))
        return fail(1, "no video controller found: no DRM card and no GL implementation answers");
    if (capacity > 0) {
        out[0] = v;
        *count = 1;
    }
    return 0;
}
