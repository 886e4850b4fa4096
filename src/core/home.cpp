/*
 * Finds the application home and supplies the text helpers the core shares. A non-empty
 * MORVEL_HOME wins, then the installed data folder if it exists, then the build one. The choice is
 * made absolute and normalised, and TqAppHome passes it on as a C string.
 */
#include "core_internal.h"

#include <morvel/core.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace morvel::core {

std::string appHome()
{
    std::string home;
    const char* env = std::getenv("MORVEL_HOME");
    std::error_code ec;
    if (env && *env)
        home = env;
    else if (fs::is_directory(MORVEL_DATA_DIR_INSTALL, ec))
        home = MORVEL_DATA_DIR_INSTALL;
    else
        home = MORVEL_DATA_DIR_BUILD;

    fs::path p = fs::absolute(fs::path(home), ec);
    if (ec)
        p = fs::path(home);
    std::string normal = p.lexically_normal().string();
    // The length test keeps the root folder "/" from becoming empty.
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return normal;
}

std::string trim(const std::string& text)
{
    size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1])))
        --e;
    return text.substr(b, e - b);
}

bool sameWord(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace morvel::core

const char* TqAppHome()
{
    // Recomputed on every call so that a changed MORVEL_HOME takes effect.
    static std::string home;
    // All calls share this string, so a pointer from an earlier call must not be used after the
    // next one.
    home = morvel::core::appHome();
    return home.c_str();
}
