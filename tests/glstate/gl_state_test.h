// The shared GL fixture with a cache that starts empty: a test program that
// runs several cases in one process gives each case a new context, and the
// cache of the previous one must not leak into it.
#pragma once

#include "gl/gl_test.h"

#include <morvel/gl.h>

namespace morvel::test {

class GlStateTest : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        YkGLRedundant(0);
        YkGLResetStates();
    }

    static bool isEnabled(GLenum cap) { return glIsEnabled(cap) == GL_TRUE; }
};

}  // namespace morvel::test
