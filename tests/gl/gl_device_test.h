// Fixture of the GL device tests: a headless context at a chosen display
// level with the level's entries, the GL device variables as identification
// leaves them on Mesa, a 128 x 128 window record and a projection in window
// pixels, cleared to a known background.
#pragma once

#include <morvel/disp/callbacks.h>
#include <morvel/disp/attributes.h>
#include <morvel/disp/gldev.h>
#include <morvel/disp/level.h>
#include <morvel/disp/vars.h>
#include <morvel/gl.h>

#include "gl/gl_test.h"

namespace morvel::test {

class GlDeviceTest : public GlTest {
protected:
    static constexpr uint8_t kBackground[3] = {10, 20, 30};

    void SetUp() override
    {
        GlTest::SetUp();
        if (HasFatalFailure())
            return;
        diDspPtrsInit();
        TgDisplayLevel = level();
        if (level() < 20)
            TgDspUtil = TsDspUtil{diLighting_GL_15, ddSetAt_Face};
        TgGLVerNum = 4.5;
        glLogicOpSupport = 2;  // core colour logic ops, as on Mesa
        glCurrentContext = rc_;
        YkDispPubVars& p = pub();
        p.dspWin->width = width();
        p.dspWin->height = height();
        YkGLResetStates();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, width(), 0, height(), -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(kBackground[0] / 255.0f, kBackground[1] / 255.0f, kBackground[2] / 255.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }

    virtual int level() const { return 15; }

    static YkDispPubVars& pub() { return YkDispPubVars::get(nullptr); }
    static YkDispPriVars& pri() { return YkDispPriVars::get(nullptr); }

    bool isBackground(int x, int y)
    {
        const auto px = readPixel(x, y);
        return px[0] == kBackground[0] && px[1] == kBackground[1] && px[2] == kBackground[2];
    }

    static int glInt(GLenum name)
    {
        GLint v = 0;
        glGetIntegerv(name, &v);
        return v;
    }
    static bool glOn(GLenum cap) { return glIsEnabled(cap) == GL_TRUE; }
};

}  // namespace morvel::test
