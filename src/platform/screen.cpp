// ScreenFacts metrics and DPI: the X11 screen when one answers, else the
// configuration, else a 1920 x 1080 screen at 96 dpi.
#include "platform_internal.h"

#include <morvel/core.h>

#include <X11/Xlib.h>

#include <cmath>
#include <cstdlib>

namespace {

constexpr int kDefaultWidth = 1920;
constexpr int kDefaultHeight = 1080;
constexpr int kDefaultDpi = 96;
constexpr double kMmPerInch = 25.4;

struct ScreenFacts {
    int width, height;   // pixels
    int widthMM, heightMM;
    int dpi;
};

int mmFromPixels(int pixels, int dpi)
{
    // Callers divide by these sizes: never 0.
    const int mm = static_cast<int>(std::lround(pixels * kMmPerInch / dpi));
    return mm > 0 ? mm : 1;
}

bool fromX11(ScreenFacts& s)
{
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name)
        return false;
    ::Display* x = XOpenDisplay(name);
    if (!x)
        return false;
    const int n = DefaultScreen(x);
    s.width = DisplayWidth(x, n);
    s.height = DisplayHeight(x, n);
    s.widthMM = DisplayWidthMM(x, n);
    s.heightMM = DisplayHeightMM(x, n);
    XCloseDisplay(x);
    if (s.width <= 0 || s.height <= 0)
        return false;
    // A server that reports no physical size is taken to be at the default dpi.
    s.dpi = s.widthMM > 0 ? static_cast<int>(std::lround(s.width * kMmPerInch / s.widthMM)) : kDefaultDpi;
    if (s.dpi <= 0)
        s.dpi = kDefaultDpi;
    if (s.widthMM <= 0)
        s.widthMM = mmFromPixels(s.width, s.dpi);
    if (s.heightMM <= 0)
        s.heightMM = mmFromPixels(s.height, s.dpi);
    return true;
}

// A key that is absent, or holds no positive number, keeps its default.
int configured(const char* key, int fallback)
{
    int value = 0;
    return TqConfigInt(key, &value) == 0 && value > 0 ? value : fallback;
}

ScreenFacts currentScreen()
{
    ScreenFacts s{kDefaultWidth, kDefaultHeight, 0, 0, kDefaultDpi};
    if (fromX11(s))
        return s;
    s.width = configured("Tq.ScreenWidth", kDefaultWidth);
    s.height = configured("Tq.ScreenHeight", kDefaultHeight);
    s.dpi = configured("Tq.ScreenDpi", kDefaultDpi);
    s.widthMM = mmFromPixels(s.width, s.dpi);
    s.heightMM = mmFromPixels(s.height, s.dpi);
    return s;
}

} // namespace

void PlScreenSize(int* width, int* height)
{
    const ScreenFacts s = currentScreen();
    if (width)
        *width = s.width;
    if (height)
        *height = s.height;
}

void PlScreenSizeMM(int* width, int* height)
{
    const ScreenFacts s = currentScreen();
    if (width)
        *width = s.widthMM;
    if (height)
        *height = s.heightMM;
}

int PlScreenDpi()
{
    return currentScreen().dpi;
}

void PlDebugOut(const char* text)
{
    const char* on = std::getenv("MORVEL_DEBUG");
    if (!text || !on || !*on)
        return;
    std::fputs(text, stderr);
    std::fflush(stderr);
}
