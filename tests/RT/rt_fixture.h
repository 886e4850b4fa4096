// The library started in a headless GL context at display level 32, and a
// census of the GL objects by name, to show what a target leaves behind.
#pragma once

#include <gl/library_test.h>

#include <set>
#include <vector>
#include <morvel/disp/gldev.h>
#include <morvel/disp/entity_shaders.h>
#include <morvel/disp/image_buffer.h>
#include <morvel/disp/level.h>
#include <morvel/disp/rt_echo.h>
#include <morvel/disp/shader.h>
#include <morvel/disp/startup.h>
#include <morvel/disp/vars.h>

namespace morvel::test {

struct GlObjects {
    std::set<GLuint> framebuffers, textures, renderbuffers;
    bool operator==(const GlObjects& o) const
    {
        return framebuffers == o.framebuffers && textures == o.textures && renderbuffers == o.renderbuffers;
    }
};

inline GlObjects glObjects()
{
    GlObjects found;
    for (GLuint n = 1; n < 512; ++n) {
        if (glIsFramebuffer(n))
            found.framebuffers.insert(n);
        if (glIsTexture(n))
            found.textures.insert(n);
        if (glIsRenderbuffer(n))
            found.renderbuffers.insert(n);
    }
    return found;
}

// The first count floats of a uniform of the program in use; -99 where GL
// wrote nothing.
inline std::vector<float> uniform(const char* name, int count)
{
    std::vector<float> v(size_t(count), -99);
    glGetUniformfv(TgDspShdrActiveId, glGetUniformLocation(TgDspShdrActiveId, name), v.data());
    return v;
}

class RtTest : public LibraryTest {
protected:
    int displayLevelCap() const override { return 32; }

    void SetUp() override
    {
        LibraryTest::SetUp();
        if (HasFatalFailure())
            return;
        DspWin* win = pub().dspWin;
        ASSERT_NE(win, nullptr);
        win->width = width();
        win->height = height();
    }

    static YkDispPriVars& pri() { return YkDispPriVars::get(nullptr); }
};

}  // namespace morvel::test
