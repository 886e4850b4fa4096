#include "gl_test.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <string>
#include <vector>

namespace morvel::test {

namespace {

int collectDriver(dl_phdr_info* info, size_t, void* out)
{
    const char* name = info->dlpi_name;
    if (name && std::strstr(name, "/dri/") && std::strstr(name, "_dri.so"))
        static_cast<std::vector<std::string>*>(out)->push_back(name);
    return 0;
}

} // namespace

void keepGlDriversLoaded()
{
    std::vector<std::string> drivers;
    dl_iterate_phdr(collectDriver, &drivers);
    // RTLD_NOLOAD: only what is already loaded; RTLD_NODELETE: the last
    // dlclose no longer unmaps it, nor the libraries it needs.
    for (const std::string& path : drivers)
        dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

} // namespace morvel::test
