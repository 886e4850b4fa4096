// The registry store: named values under backslash-separated keys, kept in
// small text files below the user's configuration folder. Key parts become
// folder names, so every part is checked before it reaches the file system.
#include <morvel/core.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

const char TgCompanyId[] = "Keldara";

namespace {

bool userConfigFolder(fs::path& out)
{
    // XDG wants an absolute XDG_CONFIG_HOME; a relative one is ignored.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') {
        out = fs::path(xdg) / "morvel";
        return true;
    }
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') {
        out = fs::path(home) / ".config" / "morvel";
        return true;
    }
    return false;
}

bool splitKey(const char* key, std::vector<std::string>& parts)
{
    if (!key)
        return false;
    std::string part;
    for (const char* p = key;; ++p) {
        if (*p == '\\' || *p == '/' || *p == '\0') {
            if (part.empty() || part == "." || part == "..")
                return false;
            parts.push_back(part);
            part.clear();
            if (!*p)
                return true;
        } else if (std::iscntrl(static_cast<unsigned char>(*p))) {
            return false;
        } else {
            part += *p;
        }
    }
}

bool validValueName(const char* name)
{
    if (!name || !*name)
        return false;
    for (const char* p = name; *p; ++p)
        if (*p == '=' || std::iscntrl(static_cast<unsigned char>(*p)))
            return false;
    return true;
}

// Values are written one "name=value" a line; the value's backslashes and
// line breaks are escaped so that any text survives the round trip.
std::string escape(const std::string& value)
{
    std::string out;
    for (char c : value) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

void readValues(const fs::path& file, std::map<std::string, std::string>& values)
{
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos && eq > 0)
            values[line.substr(0, eq)] = line.substr(eq + 1); // kept escaped
    }
}

// Writes a temporary file beside the target and renames it over the target,
// so that a reader never sees a half-written file.
int writeAtomically(const fs::path& file, const std::string& content)
{
    std::string tmpl = (file.parent_path() / ".values-XXXXXX").string();
    const int fd = mkstemp(tmpl.data());
    if (fd < 0)
        return 1;
    const char* p = content.data();
    size_t left = content.size();
    bool ok = true;
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n <= 0) {
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok || std::rename(tmpl.c_str(), file.c_str()) != 0) {
        ::unlink(tmpl.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int TqRegistrySet(int root, const char* key, const char* valueName, const char* value)
{
    std::vector<std::string> parts;
    fs::path folder;
    if (root != 0 || !splitKey(key, parts) || !validValueName(valueName) || !value ||
        !userConfigFolder(folder))
        return 1;
    folder /= "registry";
    for (size_t i = 0; i + 1 < parts.size(); ++i)
        folder /= parts[i];
    const fs::path file = folder / (parts.back() + ".values");

    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec)
        return 1;
    std::map<std::string, std::string> values;
    readValues(file, values);
    values[valueName] = escape(value);
    std::string content;
    for (const auto& [name, text] : values)
        content += name + "=" + text + "\n";
    return writeAtomically(file, content);
}

int TqWinOs()
{
    // The display library only asks whether the system is of generation 4
    // or later; every system this library runs on is.
    return 10;
}
