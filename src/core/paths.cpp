// Path search over the application home. Names come from configuration,
// documents and hosts, so a name may only name a file inside the folder it
// is searched in: ".." components and absolute names outside the home are
// refused.
#include "core_internal.h"

#include <morvel/core.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

enum class Kind { Any, RegularFile };

bool climbs(const std::string& name)
{
    for (const auto& part : fs::path(name))
        if (part == "..")
            return true;
    return false;
}

// Whether p lies inside (or is) the folder root, both lexically normal.
bool inside(const fs::path& p, const fs::path& root)
{
    auto r = root.begin();
    auto q = p.begin();
    for (; r != root.end(); ++r, ++q) {
        if (r->empty())
            continue; // the trailing "" of a path ending in '/'
        if (q == p.end() || *q != *r)
            return false;
    }
    return true;
}

bool exists(const fs::path& p, Kind kind)
{
    std::error_code ec;
    const auto status = fs::status(p, ec);
    if (ec)
        return false;
    return kind == Kind::Any ? fs::exists(status) : fs::is_regular_file(status);
}

// A name the finders may search: terminated within its buffer, not empty,
// not climbing. Absolute names must lie inside the home.
std::optional<std::string> acceptName(const char* name, int size)
{
    if (!name || size < 1)
        return std::nullopt;
    const size_t len = strnlen(name, static_cast<size_t>(size));
    if (len == 0 || len >= static_cast<size_t>(size))
        return std::nullopt;
    std::string n(name, len);
    if (climbs(n))
        return std::nullopt;
    return n;
}

int deliver(const fs::path& found, char* name, int size)
{
    const std::string full = found.lexically_normal().string();
    if (full.size() + 1 > static_cast<size_t>(size))
        return 0;
    std::memcpy(name, full.c_str(), full.size() + 1);
    return 1;
}

// An absolute name: found when it exists inside the home.
int findAbsolute(const std::string& n, Kind kind, char* name, int size)
{
    const fs::path p = fs::path(n).lexically_normal();
    if (!inside(p, fs::path(morvel::core::appHome())) || !exists(p, kind))
        return 0;
    return deliver(p, name, size);
}

int findAlongSearchPath(char* name, int size, Kind kind)
{
    const auto n = acceptName(name, size);
    if (!n)
        return 0;
    if (fs::path(*n).is_absolute())
        return findAbsolute(*n, kind, name, size);
    const std::string home = morvel::core::appHome();
    std::vector<fs::path> folders = {home, fs::path(home) / "supp"};
    for (const fs::path& folder : folders)
        if (exists(folder / *n, kind))
            return deliver(folder / *n, name, size);
    // Programs (the image converter) live along PATH; only plain names are
    // looked for there, and only as regular files.
    if (n->find('/') != std::string::npos)
        return 0;
    const char* path = std::getenv("PATH");
    if (!path)
        return 0;
    std::string list(path);
    size_t start = 0;
    while (start <= list.size()) {
        const size_t end = std::min(list.find(':', start), list.size());
        const std::string dir = list.substr(start, end - start);
        start = end + 1;
        if (dir.empty() || dir[0] != '/')
            continue; // a relative PATH entry would search the working folder
        if (exists(fs::path(dir) / *n, Kind::RegularFile))
            return deliver(fs::path(dir) / *n, name, size);
    }
    return 0;
}

int copyOut(const std::string& text, char* out, int size)
{
    if (!out || size < 1 || text.size() + 1 > static_cast<size_t>(size))
        return 1;
    std::memmove(out, text.c_str(), text.size() + 1);
    return 0;
}

} // namespace

int TqPathFindIn(char* name, int size, const char* folder, int depth)
{
    const auto n = acceptName(name, size);
    if (!n || !folder || climbs(folder) || fs::path(folder).is_absolute())
        return 0;
    if (fs::path(*n).is_absolute())
        return findAbsolute(*n, Kind::Any, name, size);

    // Breadth first, subfolders in name order, so that the shallowest match
    // wins and the answer does not depend on the directory's order.
    std::vector<fs::path> level = {fs::path(morvel::core::appHome()) / folder};
    for (int d = 0; d < std::max(depth, 1) && !level.empty(); ++d) {
        for (const fs::path& dir : level)
            if (exists(dir / *n, Kind::Any))
                return deliver(dir / *n, name, size);
        std::vector<fs::path> next;
        for (const fs::path& dir : level) {
            std::error_code ec;
            std::vector<fs::path> subs;
            for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
                if (!it->is_symlink(ec) && it->is_directory(ec))
                    subs.push_back(it->path());
            std::sort(subs.begin(), subs.end());
            next.insert(next.end(), subs.begin(), subs.end());
        }
        level.swap(next);
    }
    return 0;
}

int TqPathFind(char* name, int size)
{
    return findAlongSearchPath(name, size, Kind::Any);
}

int DmPathFind(char* name, int size)
{
    return findAlongSearchPath(name, size, Kind::RegularFile);
}

int DmFileFind(char* name, int size)
{
    return TqPathFindIn(name, size, "supp", 1) || DmPathFind(name, size);
}

int TqPathReal(int base, const char* name, char* out, int size)
{
    if (!name || !*name || !out || size < 1)
        return 1;
    fs::path p(name); // a copy: out may be name
    if (p.is_relative()) {
        std::error_code ec;
        const fs::path from = base == 0 ? fs::path(morvel::core::appHome()) : fs::current_path(ec);
        if (ec)
            return 1;
        p = from / p;
    }
    std::string full = p.lexically_normal().string();
    while (full.size() > 1 && full.back() == '/')
        full.pop_back();
    return copyOut(full, out, size);
}

int TqPathName(const char* path, char* out, int size)
{
    if (!path)
        return 1;
    const char* slash = std::strrchr(path, '/');
    return copyOut(slash ? slash + 1 : path, out, size);
}

int TqPathDir(const char* path, char* out, int size)
{
    if (!path)
        return 1;
    const char* slash = std::strrchr(path, '/');
    if (!slash)
        return copyOut(".", out, size);
    if (slash == path)
        return copyOut("/", out, size);
    return copyOut(std::string(path, slash), out, size);
}

int TqFileExists(const char* path)
{
    struct stat st;
    return path && *path && ::stat(path, &st) == 0;
}

int TqFileOpen(FILE** file, const char* path, const char* mode)
{
    if (!file)
        return 1;
    *file = nullptr;
    if (!path || !*path || !mode)
        return 1;
    // Only the standard modes: glibc reads extra letters (",ccs=", 'e', 'x')
    // as requests of their own.
    if (mode[0] != 'r' && mode[0] != 'w' && mode[0] != 'a')
        return 1;
    bool binary = false, update = false;
    for (const char* m = mode + 1; *m; ++m) {
        if (*m == 'b' && !binary)
            binary = true;
        else if (*m == '+' && !update)
            update = true;
        else
            return 1;
    }
    *file = std::fopen(path, mode);
    return *file ? 0 : 1;
}

const char* TgPathTemp()
{
    static std::string temp;
    const char* env = std::getenv("TMPDIR");
    temp = env && *env ? env : "/tmp";
    while (temp.size() > 1 && temp.back() == '/')
        temp.pop_back();
    return temp.c_str();
}

int tqstat(const char* name, struct tqstat* status)
{
    struct stat st;
    if (!name || !status || ::stat(name, &st) != 0 || st.st_size > INT32_MAX)
        return 1;
    status->size = static_cast<int32_t>(st.st_size);
    status->mode = static_cast<int32_t>(st.st_mode);
    status->mtime = static_cast<int64_t>(st.st_mtim.tv_sec);
    return 0;
}
