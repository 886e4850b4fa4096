// Morvel_Platform: the drawing surfaces, GL contexts and screen facts the
// display library runs on. Every GL and EGL call goes through libepoxy.
//
// A device context (HDC) is a drawing surface; a GL context (HGLRC) is a
// desktop OpenGL compatibility-profile context. Both are opaque handles of
// this layer. Functions that fail answer null (or non-zero) and leave the
// reason in PlLastError(); a successful call leaves it as it was.
#pragma once

#include <morvel/export.h>

struct PlDc;
struct PlGlContext;
typedef PlDc* HDC;
typedef PlGlContext* HGLRC;

// What a device context draws on. Only pbuffers and windows carry a GL
// surface; printer and metafile contexts are for the plot devices.
enum PlDcKind {
    PL_DC_NONE = 0, // not a device context of this layer
    PL_DC_PBUFFER = 1,
    PL_DC_WINDOW = 2,
    PL_DC_PRINTER = 3,
    PL_DC_METAFILE = 4,
    PL_DC_HOST = 5, // surfaces the host made current with its own EGL or GLX calls
};

// A requested pixel format. Bits are minimums; a window's format is also
// held to the window's own visual. Window surfaces are double-buffered and
// pbuffers single-buffered, whatever the format.
struct PlPixelFormat {
    int colorBits = 24; // red + green + blue
    int alphaBits = 0;
    int depthBits = 24;
    int stencilBits = 1;
};

// --- Device contexts -------------------------------------------------------

// Off-screen surface on the headless (surfaceless) display, RGBA8 with 24
// depth and 8 stencil bits; its pixel format is set at creation. Refuses a
// size of 0 or less, or over the EGL pbuffer limits.
MORVEL_PLATFORM_API HDC PlDcCreatePbuffer(int width, int height);
// Surface of an X11 window that the host owns (`xdisplay` is its Display*).
// It gets its surface when its pixel format is set. The window and the
// display stay the host's; the display must outlive PlShutdown().
MORVEL_PLATFORM_API HDC PlDcCreateWindow(void* xdisplay, unsigned long window);
// Releases the surface; a DC that is current is made not current first.
MORVEL_PLATFORM_API int PlDcDelete(HDC dc);
MORVEL_PLATFORM_API PlDcKind PlDcKindOf(HDC dc);
// Size in pixels now (a window's size follows the window); non-zero on failure.
MORVEL_PLATFORM_API int PlDcSize(HDC dc, int* width, int* height);
// 1 for a double-buffered surface, 0 for single-buffered or no surface.
MORVEL_PLATFORM_API int PlDcIsDoubleBuffered(HDC dc);

// The best format of the DC's display for `want`: a positive index, 0 when
// none fits.
MORVEL_PLATFORM_API int PlDcChoosePixelFormat(HDC dc, const PlPixelFormat* want);
// Sets the format once; setting the same format again is accepted, another
// one refused. Non-zero on failure.
MORVEL_PLATFORM_API int PlDcSetPixelFormat(HDC dc, int format);
// The format set on the DC, 0 when none is set yet.
MORVEL_PLATFORM_API int PlDcGetPixelFormat(HDC dc);

// --- GL contexts -----------------------------------------------------------

// A context for the DC's display and pixel format; with `share`, textures,
// buffers and programs are shared with that context. Null on failure.
MORVEL_PLATFORM_API HGLRC PlGlCreateContext(HDC dc, HGLRC share);
// A current context is made not current first. A host's context is only
// forgotten: it stays the host's, current or not.
MORVEL_PLATFORM_API int PlGlDeleteContext(HGLRC rc);
// Makes the pair current on this thread; (null, null) releases the current
// pair. Non-zero on failure, leaving the previous pair current.
MORVEL_PLATFORM_API int PlGlMakeCurrent(HDC dc, HGLRC rc);
// The pair current on this thread, whoever made it: a context and surfaces
// that the host made current through EGL or GLX itself are adopted as host
// handles (the DC of kind PL_DC_HOST), the same handles each time they are
// seen. Null when no desktop GL context is current.
MORVEL_PLATFORM_API HDC PlGlCurrentDc();
MORVEL_PLATFORM_API HGLRC PlGlCurrentContext();
// 1 when a desktop GL context, the layer's or a host's, is current on the
// thread: PlGlCurrentContext() without adopting or looking up handles, cheap
// enough for a check at every buffer entry.
MORVEL_PLATFORM_API int PlGlContextIsCurrent();
// Number of the context's share group: contexts with one number see the
// same textures, buffers and programs. A host's context is a group of its
// own, since EGL and GLX do not tell whom it shares with. 0 for no context.
MORVEL_PLATFORM_API unsigned long PlGlShareGroup(HGLRC rc);
// Shows the back buffer of a double-buffered DC that is current; no effect
// on a pbuffer. Non-zero on failure.
MORVEL_PLATFORM_API int PlSwapBuffers(HDC dc);
// Frames to wait between swaps (0: no wait) for the current DC.
MORVEL_PLATFORM_API int PlSwapInterval(int interval);
// Address of a GL or EGL entry point, null when unknown.
MORVEL_PLATFORM_API void* PlGlProcAddress(const char* name);

// The hidden surface and context that start-up draws in when the host has
// none: a 1 x 1 pbuffer and a context on it, made current. Non-zero on failure.
MORVEL_PLATFORM_API int PlTempContextCreate(HDC* dc, HGLRC* rc);
// Deletes them and makes current again the pair that was current before
// PlTempContextCreate (a host's own pair included), when there was one and
// it still exists.
MORVEL_PLATFORM_API int PlTempContextDelete(HDC dc, HGLRC rc);

// Releases a current pair of this layer (a host's stays current), deletes
// every DC and context still alive, forgets the host's, and terminates the
// EGL displays this layer opened. The only place displays are terminated.
MORVEL_PLATFORM_API void PlShutdown();

// --- Screen ----------------------------------------------------------------

// From the X11 screen when DISPLAY names one that answers, else from the
// configuration ("Tq.ScreenWidth", "Tq.ScreenHeight", "Tq.ScreenDpi"),
// else 1920 x 1080 at 96 dpi. Sizes in millimetres are never 0.
MORVEL_PLATFORM_API void PlScreenSize(int* width, int* height);
MORVEL_PLATFORM_API void PlScreenSizeMM(int* width, int* height);
MORVEL_PLATFORM_API int PlScreenDpi();

// --- Diagnostics -----------------------------------------------------------

// Debugger output: written to stderr only when MORVEL_DEBUG is set.
MORVEL_PLATFORM_API void PlDebugOut(const char* text);
// Why the last failing call of this layer failed; "" when none has.
MORVEL_PLATFORM_API const char* PlLastError();

// --- Video controllers -------------------------------------------------------

// One graphics adapter as far as this machine tells it. A property that
// cannot be found has its has* flag 0 and its value empty or 0.
struct PlVideoController {
    char name[256];
    char driverDate[32]; // month-day-year
    char driverVersion[128];
    int memoryMB;
    int bitsPerPixel;
    int horizontalRes;
    int verticalRes;
    unsigned char hasName, hasDriverDate, hasDriverVersion, hasMemory, hasBits, hasHorizontal, hasVertical;
};

// The adapters under /sys/class/drm; without any, the one behind the
// current GL context (else the headless EGL display), described from its
// GL and EGL strings. Writes at most `capacity` records and their number in
// *count. Non-zero when no adapter can be described at all.
MORVEL_PLATFORM_API int PlVideoControllers(PlVideoController* out, int capacity, int* count);
