// A GL context at a chosen display level with a current environment whose
// window, view and matrices the test controls: a 128 x 128 orthographic
// view of extent 2 looking down -z, so that x and y from -1 to 1 fill the
// pbuffer and z 0 lies mid-depth, lit by one white light from the viewer.
#pragma once

#include <gl/gl_test.h>

#include <array>
#include <vector>
#include <morvel/disp/entity_shaders.h>
#include <morvel/disp/gldev.h>
#include <morvel/disp/level.h>
#include <morvel/disp/module.h>
#include <morvel/disp/shader.h>
#include <morvel/disp/shader_matrices.h>
#include <morvel/disp/shader_uniforms.h>
#include <morvel/disp/config.h>
#include <morvel/disp/vars.h>

#include "shaders/entity_internal.h"

namespace morvel::test {

inline _Dmatrix3 identityMatrix()
{
    _Dmatrix3 m{};
    m.flag = 1;
    m.m[0][0] = m.m[1][1] = m.m[2][2] = 1;
    return m;
}

class EntityShaderTest : public GlTest {
protected:
    virtual int level() const { return 32; }

    void SetUp() override
    {
        GlTest::SetUp();
        TgDisplayLevel = level();
        TgVisualEnv[2] = 0;
        YkDispPubVars& v = pub();
        win_.width = win_.height = 128;
        win_.pixelAspect = 1.0f;
        DspView& view = win_.views[0];
        view.frame = identityMatrix();
        view.extent = 2;
        view.front = 10;
        view.back = -10;
        view.eye = 20;
        view.devWidth = view.devHeight = 128;
        savedWin_ = v.dspWin;
        savedView_ = v.curView;
        v.dspWin = &win_;
        v.curView = &view;
        v.modelMat = identityMatrix();
        v.viewMat = identityMatrix();
        for (DspLight& light : v.lights)
            light = DspLight{};
        // One white light from the viewer, given in eye space.
        v.lights[0].on = 1;
        v.lights[0].type = 6;
        v.lights[0].color = {255, 255, 255};
        v.lights[0].intensity = 1;
        v.lights[0].direction[2] = -1;
        v.faceDiffuse = 1;
        v.faceTransparency = 0;
        v.faceSpecular = 0;
        v.faceEmission = 0;
        v.faceShininess = 0;
        v.faceColor = v.faceSpecularColor = v.faceBackColor = _Dcolorf{0, 0, 0};
        v.dynSection.state()->enabled = 0;
        v.clipExclude = 0;
        v.drawClass = 1;
        glViewport(0, 0, width(), height());
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    void TearDown() override
    {
        diShdrDelAll();
        diShdrDelAllLight();
        diShdrDelAllShaders();
        diShdrNoise3DDel();
        pub().dspWin = savedWin_;
        pub().curView = savedView_;
        diModExit();
        GlTest::TearDown();
    }

    static YkDispPubVars& pub() { return YkDispPubVars::get(nullptr); }

    // Up to 16 floats of a uniform of the program in use.
    std::vector<float> uniform(const char* name, int count)
    {
        std::vector<float> values(16, -99.0f);
        const GLint location = glGetUniformLocation(TgDspShdrActiveId, name);
        EXPECT_NE(location, -1) << name;
        if (location != -1)
            glGetUniformfv(TgDspShdrActiveId, location, values.data());
        values.resize(count);
        return values;
    }
    int uniformInt(const char* name)
    {
        GLint value = -99;
        const GLint location = glGetUniformLocation(TgDspShdrActiveId, name);
        EXPECT_NE(location, -1) << name;
        if (location != -1)
            glGetUniformiv(TgDspShdrActiveId, location, &value);
        return value;
    }

    // A square from (x0, y0) to (x1, y1) at z, counter-clockwise, through
    // the position and normal attributes that the face buffers feed.
    void quad(float x0, float y0, float x1, float y1, float z, std::array<float, 3> normal = {0, 0, 1})
    {
        glBegin(GL_QUADS);
        for (auto [x, y] : {std::pair{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}) {
            glNormal3f(normal[0], normal[1], normal[2]);
            glVertexAttrib3f(1, normal[0], normal[1], normal[2]);
            glVertex3f(x, y, z);
        }
        glEnd();
    }

    DspWin win_{};
    DspWin* savedWin_ = nullptr;
    DspView* savedView_ = nullptr;
};

}  // namespace morvel::test
