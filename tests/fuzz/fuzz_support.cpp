/*
 * Backs the fuzz targets with process-wide state: one scratch folder, a silenced error log and one
 * headless GL context. The folder is made on first use and removed at exit. Start-up records the
 * EGL context and draw surface that are current once it is done, and checkHostContext compares
 * against them after an input, so it has meaning only after startLibrary. Failures in setting up
 * the folder or the library end the process with status 2.
 */
#include "fuzz_support.h"

#include <morvel/core.h>
#include <morvel/disp/module.h>
#include <morvel/disp/pipeline.h>
#include <morvel/disp/startup.h>
#include <morvel/disp/views.h>
#include <morvel/platform.h>

#include <EGL/egl.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace morvel::fuzz {
namespace {

// The host's context as EGL answers it after start-up.
EGLContext gHostContext = EGL_NO_CONTEXT;
EGLSurface gHostSurface = EGL_NO_SURFACE;

std::string makeScratch()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/morvel-fuzz-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern holds the real folder name afterwards.
    if (!mkdtemp(pattern.data())) {
        std::perror("fuzz: scratch folder");
        std::exit(2);
    }
    return pattern;
}

void removeScratch()
{
    // With an error code passed in, a failed removal is ignored instead of throwing inside an exit
    // handler.
    std::error_code ec;
    std::filesystem::remove_all(scratchFolder(), ec);
}

}  // namespace

const std::string& scratchFolder()
{
    // Never destroyed: the exit handler that removes it runs after every
    // static destructor of the process.
    static const std::string* folder = [] {
        auto* f = new std::string(makeScratch());
        std::atexit(removeScratch);
        return f;
    }();
    return *folder;
}

bool writeFile(const std::string& path, const void* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    // fclose comes first in the test so that the file is closed even after a short write; it also
    // reports data that fails to flush.
    return std::fclose(f) == 0 && ok;
}

void quietLog()
{
    // The static makes the setting happen once per process, while the history is emptied on every
    // call.
    static const bool set = TqConfigSet("Tq.ErrorLog", "/dev/null") == 0;
    (void)set;
    TqErrHistoryClear();
}

void startLibrary(int width, int height)
{
    quietLog();
    HDC dc = PlDcCreatePbuffer(width, height);
    HGLRC rc = dc ? PlGlCreateContext(dc, nullptr) : nullptr;
    // The tests run in order and stop at the first failure, so TqDispInit is reached only with the
    // context current.
    if (!rc || PlGlMakeCurrent(dc, rc) != 0 || TqDispInit(0, &dc) != 0) {
        std::fprintf(stderr, "fuzz: no headless GL context or start-up: %s\n", PlLastError());
        std::exit(2);
    }
    // A rendering context of the host's, as one that keeps named buffers has.
    static HbDi::Context* context = new HbDi::Context;
    context->makeCurrent();
    // Taken after makeCurrent, so the recorded pair is what the targets start from.
    gHostContext = eglGetCurrentContext();
    gHostSurface = eglGetCurrentSurface(EGL_DRAW);
}

void startLibraryInView(int width, int height)
{
    startLibrary(width, height);
    diSetVu(0);
    DspSetVu();
}

void checkHostContext()
{
    FUZZ_CHECK(eglGetCurrentContext() == gHostContext);
    FUZZ_CHECK(eglGetCurrentSurface(EGL_DRAW) == gHostSurface);
}

}  // namespace morvel::fuzz
