/*
 * Asks the X Composite extension for manual redirection of one window, which keeps its contents in
 * off-screen storage, and answers false when the library, its functions, the extension or an
 * argument is missing.
 */
#include "gl_test.h"

#include <dlfcn.h>

namespace morvel::test {

bool redirectWindow(void* display, unsigned long window)
{
    // Reached at run time, so that no test program links the extension.
    using Query = int (*)(void*, int*, int*);
    using Redirect = void (*)(void*, unsigned long, int);
    constexpr int kRedirectManual = 1;  // CompositeRedirectManual
    // Loaded once per process, so a failed load is not tried again.
    static void* lib = dlopen("libXcomposite.so.1", RTLD_NOW);
    if (!lib || !display || !window)
        return false;
    auto query = reinterpret_cast<Query>(dlsym(lib, "XCompositeQueryExtension"));
    auto redirect = reinterpret_cast<Redirect>(dlsym(lib, "XCompositeRedirectWindow"));
    int event = 0, error = 0;
    if (!query || !redirect || !query(display, &event, &error))
        return false;
    redirect(display, window, kRedirectManual);
    return true;
}

}  // namespace morvel::test
