// Message and alert catalogues: numbered texts read from the support folder.
#include "catalogues.h"

#include "core_internal.h"

#include <morvel/core.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace morvel::core {
namespace {

struct Catalogue {
    std::string name;
    std::map<int, std::string> texts;
};

// Handle h is entry h - 1; entries are never removed, so handles stay valid.
std::vector<Catalogue>& catalogues()
{
    static std::vector<Catalogue> all;
    return all;
}

const char* const kToolsName = "Tools.ALERT";

// A catalogue name is one file name inside "supp".
bool validName(const char* name)
{
    if (!name || !*name)
        return false;
    const std::string n(name);
    if (n == "." || n == "..")
        return false;
    for (unsigned char c : n)
        if (c == '/' || c == '\\' || std::iscntrl(c))
            return false;
    return true;
}

bool readCatalogue(const std::string& path, std::map<int, std::string>& texts)
{
    std::ifstream in(path);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        const std::string entry = trim(line);
        // A NUL byte is no text: the entry would read cut short there.
        if (entry.empty() || entry[0] == '#' || !std::isdigit(static_cast<unsigned char>(entry[0])) ||
            entry.find('\0') != std::string::npos)
            continue;
        char* end = nullptr;
        const long number = std::strtol(entry.c_str(), &end, 10);
        if (*end && !std::isspace(static_cast<unsigned char>(*end)))
            continue;
        if (number < 0 || number > 1000000)
            continue;
        texts[static_cast<int>(number)] = trim(end);
    }
    return !in.bad();
}

int findHandle(const std::string& name)
{
    const auto& all = catalogues();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].name == name)
            return static_cast<int>(i) + 1;
    return 0;
}

int registerName(const std::string& name)
{
    int h = findHandle(name);
    if (!h) {
        catalogues().push_back(Catalogue{name, {}});
        h = static_cast<int>(catalogues().size());
    }
    return h;
}

// Loads the named catalogue under its handle; on failure nothing changes.
int load(const char* name, int* handle, bool logMissing)
{
    if (!handle || !validName(name))
        return 1;
    std::map<int, std::string> texts;
    if (!readCatalogue(appHome() + "/supp/" + name, texts)) {
        if (logMissing)
            TqErrLogNum(TqToolsErrID(), TQ_TOOLS_CATALOGUE_MISSING, name, 0);
        return 1;
    }
    const int h = registerName(name);
    catalogues()[h - 1].texts.swap(texts);
    *handle = h;
    return 0;
}

} // namespace

const char* catalogueName(int handle)
{
    const auto& all = catalogues();
    if (handle < 1 || static_cast<size_t>(handle) > all.size())
        return "";
    return all[handle - 1].name.c_str();
}

} // namespace morvel::core

int TqErrLoadFile(const char* name, int* handle)
{
    return morvel::core::load(name, handle, true);
}

int TqMsgLoadFile(const char* name, int* handle)
{
    return morvel::core::load(name, handle, true);
}

const char* TqMsg(int handle, int number)
{
    const auto& all = morvel::core::catalogues();
    if (handle < 1 || static_cast<size_t>(handle) > all.size())
        return "";
    const auto& texts = all[handle - 1].texts;
    const auto it = texts.find(number);
    return it == texts.end() ? "" : it->second.c_str();
}

int TqMsgFree()
{
    for (auto& catalogue : morvel::core::catalogues())
        catalogue.texts.clear();
    return 0;
}

int TqToolsErrID()
{
    using namespace morvel::core;
    // The tools catalogue always has a handle, so that its own absence can
    // still be logged against it; its texts are read when there are none.
    const int h = registerName(kToolsName);
    if (catalogues()[h - 1].texts.empty()) {
        int loaded = 0;
        load(kToolsName, &loaded, false);
    }
    return h;
}

const char* TqErrCatalogName(int handle)
{
    return morvel::core::catalogueName(handle);
}
