// Double buffering and window repair: the nested switch between front and
// back buffer, presenting, echoes over a copy of the window, and flushing.
#include <morvel/disp/dblbuffer.h>

#include <epoxy/gl.h>
#include <morvel/core.h>
#include <morvel/disp/glmodes.h>
#include <morvel/disp/gldev.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/lights.h>
#include <morvel/disp/redraw.h>
#include <morvel/disp/vars.h>
#include <morvel/gl.h>
#include <morvel/platform.h>

#include "gl/gl_internal.h"
#include "kernel/devices.h"
#include "kernel/kernel.h"

namespace {

constexpr int kAlertBufferMode = 194;
constexpr int kHintStackGrowth = 10;

// How many diDblBufferSwitch(1) are open, and the hint kind of each level.
int32_t nesting = 0;
int32_t* hintKinds = nullptr;
int32_t hintCapacity = 0;

// Recorded for the host's presenting code; nothing here reads it back.
struct SwapHint {
    int kind;
    int x, y, w, h;
};
SwapHint swapHint = {kSwapHintNone, 0, 0, 0, 0};

int32_t flushPending = 0;

// glSavedPixels is made for the screen size at start-up; a window or region
// larger than that must not overrun it. The block is grown here, and its
// size is known only for the pointer this file last sized.
const uint8_t* sizedPixels = nullptr;
size_t sizedBytes = 0;

using kernel::pub;

bool savedPixelsFor(int w, int h)
{
    if (w <= 0 || h <= 0)
        return false;
    const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4u;
    if (glSavedPixels && glSavedPixels == sizedPixels && bytes <= sizedBytes)
        return true;
    void* block = glSavedPixels;
    if (TqMemResize(bytes, &block) != 0)
        return false;
    glSavedPixels = static_cast<uint8_t*>(block);
    sizedPixels = glSavedPixels;
    sizedBytes = bytes;
    return true;
}

void windowSize(int* width, int* height)
{
    const DspWin* win = pub().dspWin;
    *width = win ? win->width : 0;
    *height = win ? win->height : 0;
}

void recordSwapHint(int kind, int x, int y, int w, int h)
{
    swapHint = {kSwapHintNone, 0, 0, 0, 0};
    if (kind == kSwapHintActiveView) {
        const DspWin* win = pub().dspWin;
        if (!win || win->active < 0 || win->active >= 12)
            return;
        const DspView& view = win->views[win->active];
        swapHint = {kind, static_cast<int>(view.devLeft), static_cast<int>(view.devTop),
                    static_cast<int>(view.devWidth), static_cast<int>(view.devHeight)};
    } else if (kind == kSwapHintRect) {
        swapHint = {kind, x, y, w, h};
    }
}

// The innermost open level's hint kind, when the stack holds that level.
int32_t* innermostHint()
{
    if (nesting <= 0 || nesting > hintCapacity)
        return nullptr;
    return &hintKinds[nesting - 1];
}

bool hintStackReserve(int32_t levels)
{
    if (levels <= hintCapacity)
        return true;
    const int32_t capacity = hintCapacity + kHintStackGrowth;
    void* block = hintKinds;
    if (TqMemResize(static_cast<size_t>(capacity) * sizeof(int32_t), &block) != 0)
        return false;
    hintKinds = static_cast<int32_t*>(block);
    hintCapacity = capacity;
    return true;
}

// A frame-buffer object bound for drawing is presented by its owner; the
// window behind it has nothing of this frame to show.
void swapNow()
{
    if (!gldev::drawsToWindow())
        return;
    PlSwapBuffers(PlGlCurrentDc());
    glDrawingFront = glDrawingFront ? 0 : 1;
}

// The screen device's full clear with the colour environment's background.
void clearWindow()
{
    if (DispTableEntry<int(int, _Dcolor, const _Dcolor*, int)> clear = pub().devTable.clear)
        clear(TgColorEnv.gradient, TgColorEnv.background, &TgColorEnv.cornerSW, 1);
}

// Pixel copies address window pixels through glWindowPos, which bypasses
// the view's matrices and viewport: nothing has to be mapped or put back.
void readWindow(int width, int height)
{
    pixelOpBegin(1);
    if (savedPixelsFor(width, height))
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, glSavedPixels);
    pixelOpEnd();
}

void drawSaved(int width, int height)
{
    if (savedPixelsFor(width, height))
        glDrawPixels(width, height, GL_RGBA, GL_UNSIGNED_BYTE, glSavedPixels);
}

// Switching in buffer modes 1 and 2: the window is cleared, then given back
// either from a pixel copy or by a full redraw.
void dblBufferSelect(int on)
{
    YkDispPubVars& p = pub();
    int width = 0, height = 0;
    windowSize(&width, &height);
    const bool copyPath = p.drawTime > glCopyCost;
    const bool repairBoth = frontDrawBuffer() == GL_FRONT_AND_BACK;

    bool copied = false;
    if (on) {
        if (copyPath) {
            readWindow(width, height);
            clearWindow();
            glFlush();
            pixelOpBegin(1);
            glWindowPos2i(0, 0);
            if (glDblBufferOn) {
                gldev::windowDrawBuffer(GL_FRONT_AND_BACK);
                drawSaved(width, height);
                gldev::windowDrawBuffer(GL_BACK);
            } else {
                gldev::windowDrawBuffer(GL_FRONT);
                drawSaved(width, height);
            }
            pixelOpEnd();
            if (repairBoth)
                gldev::windowDrawBuffer(GL_FRONT_AND_BACK);
            copied = true;
        } else {
            clearWindow();
            glFlush();
            gldev::windowDrawBuffer(repairBoth ? GL_FRONT_AND_BACK : glDblBufferOn ? GL_BACK : GL_FRONT);
        }
    } else {
        copied = p.dspWin && p.dspWin->bufferMode == kBufferCopyBoth && copyPath;
        if (copied)
            readWindow(width, height);
        gldev::windowDrawBuffer(GL_FRONT_AND_BACK);
        clearWindow();
        gldev::windowDrawBuffer(GL_BACK);
        glFlush();
        if (glDrawingFront == 0) {
            const uint8_t wasOn = glDblBufferOn;
            glDblBufferOn = 1;
            diDblBufferSwap(0);
            glDblBufferOn = wasOn;
        }
        if (copied) {
            pixelOpBegin(1);
            glWindowPos2i(0, 0);
            drawSaved(width, height);
            pixelOpEnd();
        }
    }

    glMatrixMode(GL_MODELVIEW);
    diZbufferSet(glZState & kZStateOn);
    diResetLites();
    if (copied)
        screenSetPipe();
    else
        diWinRepaint(nullptr);
}

}  // namespace

int diDblBufferSet(int mode)
{
    if (mode < kBufferSingle || mode > kBufferSelect) {
        TqErrLogNum(TqDispErrID(), kAlertBufferMode, "", 0);
        return 1;
    }
    DspWin* win = pub().dspWin;
    if (!win)
        return 1;
    if (mode != kBufferSelect) {
        if (win->bufferMode == kBufferSelect) {
            win->bufferMode = kBufferCopy;
            dblBufferSelect(0);
        }
    } else if (win->bufferMode != kBufferSelect) {
        win->bufferMode = kBufferCopy;
        dblBufferSelect(1);
    }
    win->bufferMode = mode;
    return 0;
}

int diDblBufferSwitch(int on, int hint, int x, int y, int w, int h)
{
    const uint8_t want = on ? 1 : 0;
    bool record = want != 0;  // step 4 (record this level's hint) or step 5
    if (want == glDblBufferOn) {
        if (want)
            ++nesting;
    } else if (!want && nesting > 1) {
        --nesting;
    } else {
        const DspWin* win = pub().dspWin;
        // A frame-buffer object bound in the window's place has one colour
        // buffer, always shown: it is single-buffered whatever the mode.
        const int mode = win && gldev::drawsToWindow() ? win->bufferMode : kBufferSingle;
        if (mode == kBufferSingle) {
            glDblBufferOn = 0;
        } else {
            glDblBufferOn = want;
            nesting = want;
            if (mode == kBufferSelect) {
                gldev::windowDrawBuffer(want ? GL_BACK : frontDrawBuffer());
                glDrawingFront = want ? 0 : 1;
            } else {
                dblBufferSelect(want);
            }
        }
    }

    if (record && glDblBufferOn) {
        if (!hintStackReserve(nesting))
            return 1;
        hintKinds[nesting - 1] = hint;
        recordSwapHint(hint, x, y, w, h);
        return 0;
    }
    if (nesting == 0)
        return 0;
    const int32_t* inner = innermostHint();
    recordSwapHint(inner && *inner == kSwapHintActiveView ? kSwapHintActiveView : kSwapHintNone, 0, 0, 0, 0);
    return 0;
}

void diSwapHintRect(int kind, int x, int y, int w, int h)
{
    if (nesting > 1)
        if (int32_t* inner = innermostHint())
            *inner = kind;
    recordSwapHint(kind, x, y, w, h);
}

int diDblBufferSwap(int force)
{
    if (glDblBufferOn || force)
        swapNow();
    return 0;
}

void diDblBufferEcho(int on)
{
    if (on) {
        // Under a frame-buffer object the echoes go straight to it, as on a
        // single-buffered window: no back buffer, nothing to copy.
        if (!gldev::drawsToWindow())
            return;
        glDblBufferOn = 1;
        gldev::windowDrawBuffer(GL_BACK);
        echoCopyToFront(nullptr);
        gldev::windowDrawBuffer(frontDrawBuffer());
        return;
    }
    if (glDblBufferOn)
        swapNow();
    glDblBufferOn = 0;
}

void echoCopyToFront(const float* rect)
{
    if (!glDblBufferOn || !gldev::drawsToWindow())
        return;
    YkDispPubVars& p = pub();
    // A draw that took no time is cheaper to repeat than to copy.
    if (!(glReadDrawCost < p.drawTime) && !(glCopyCost < p.drawTime)) {
        diWinRepaint(nullptr);
        return;
    }

    pixelOpBegin(1);
    int width = 0, height = 0;
    windowSize(&width, &height);
    int x = 0, y = 0, w = width, h = height;
    if (rect) {
        // Device rectangles run y downward, GL pixels upward.
        x = static_cast<int>(rect[0]);
        w = static_cast<int>(rect[1] - rect[0] + 1);
        y = static_cast<int>(height - rect[3]);
        h = static_cast<int>(rect[3] - rect[2] + 1);
    }
    if (w > 0 && h > 0) {
        glWindowPos2i(x, y);
        if (glReadDrawCost >= glCopyCost && savedPixelsFor(w, h)) {
            glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, glSavedPixels);
            glDrawPixels(w, h, GL_RGBA, GL_UNSIGNED_BYTE, glSavedPixels);
        } else {
            glCopyPixels(x, y, w, h, GL_COLOR);
        }
    }

    pixelOpEnd();
}

void diFinish() { glFinish(); }

void diFlush()
{
    if (pub().flushOn || flushPending)
        glFlush();
    flushPending = 0;
}

void diFlushDo(int force)
{
    if (force || flushPending)
        glFlush();
    flushPending = 0;
}

void diFlushLog() { flushPending = 1; }

void dblBufferFree()
{
    void* block = hintKinds;
    TqMemFree(&block);
    hintKinds = nullptr;
    hintCapacity = 0;
}
