// What the drawing benchmarks share: a headless context with the library
// started in it as a host starts it, and a window showing one view.
#pragma once

#include <morvel/disp.h>
#include <morvel/disp/startup.h>
#include <morvel/disp/views.h>
#include <morvel/platform.h>

#include <cstdio>
#include <cstdlib>

namespace bench {

struct Headless {
    HDC dc = nullptr;
    HGLRC rc = nullptr;
};

// A pbuffer of the given size with its context current and the library
// started in it; without one the program ends, naming itself.
inline Headless startHeadless(const char* program, int width, int height)
{
    Headless h;
    h.dc = PlDcCreatePbuffer(width, height);
    h.rc = h.dc ? PlGlCreateContext(h.dc, nullptr) : nullptr;
    if (!h.rc || PlGlMakeCurrent(h.dc, h.rc) != 0 || TqDispInit(0, &h.dc) != 0) {
        std::fprintf(stderr, "%s: no GL context or start-up failed: %s\n", program, PlLastError());
        std::exit(1);
    }
    return h;
}

inline void stopHeadless(const Headless& h)
{
    TqDispExit();
    PlGlMakeCurrent(nullptr, nullptr);
    PlGlDeleteContext(h.rc);
    PlDcDelete(h.dc);
}

// The window at the given size with view 0 shown and made current.
inline void oneView(int width, int height)
{
    YkDispPubVars& v = YkDispPubVars::get(nullptr);
    v.dspWin->width = width;
    v.dspWin->height = height;
    diInitVu(0, 220.0);
    v.dspWin->views[0].visible = 1;
    diSetVu(0);
    DspSetVu();
}

}  // namespace bench
