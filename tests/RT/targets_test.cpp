/*
 * Checks the off-screen render targets in a real GL context: that they draw into their own
 * framebuffer, hand back the one bound before, read back into exactly sized buffers and delete
 * their GL objects. The usual path is to build a target, start it, clear it to a known value, end
 * it and compare the pixels read back. Leaks are found by comparing a glObjects() census from
 * before with one from after.
 */
#include "rt_fixture.h"

#include <functional>
#include <memory>
#include <vector>
#include <morvel/disp/exception.h>
#include <morvel/disp/fbo.h>
#include <morvel/disp/rt.h>

using morvel::test::glObjects;
using morvel::test::GlObjects;
using morvel::test::RtTest;

namespace {

// A clear stands in for drawing, since it gives every pixel of the bound target a known value. The
// clear colour stays set afterwards.
void clearTo(float r, float g, float b, float a)
{
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT);
}

GLint boundFramebuffer()
{
    // Starts at -1 so that a query that wrote nothing can't pass for framebuffer 0.
    GLint fbo = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
    return fbo;
}

}  // namespace

TEST_F(RtTest, LayerSetDrawsIntoTheAttachedLayerAndRefusesOtherIndices)
{
    YK::OSR::RenderLayerSet set(8, 4, 3);
    EXPECT_EQ(boundFramebuffer(), 0);
    // New texture storage has undefined content, so each layer is cleared before one of them is
    // marked red. Note that attachLayer answers 1 for success, whereas pixels answers 0.
    for (int layer = 0; layer < 3; ++layer) {
        ASSERT_EQ(set.attachLayer(layer), 1);
        clearTo(0, 0, 0, 0);
    }
    ASSERT_EQ(set.attachLayer(1), 1);
    EXPECT_EQ(boundFramebuffer(), static_cast<GLint>(set.fboId()));
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    clearTo(1, 0, 0, 1);
    set.endRender();

    std::vector<uint8_t> px(8 * 4 * 4);
    for (int layer = 0; layer < 3; ++layer) {
        ASSERT_EQ(set.pixels(layer, px.data(), px.size()), 0);
        // Only layer 1 was cleared to red, so red in another layer would mean the attachment had
        // not followed the index. The first and last pixel are compared, the last one starting at
        // byte 124 of 128.
        const uint8_t red = layer == 1 ? 255 : 0;
        EXPECT_EQ(px[0], red) << "layer " << layer;
        EXPECT_EQ(px[px.size() - 4], red) << "layer " << layer;
    }
    for (int bad : {3, -1, 100})
        EXPECT_EQ(set.attachLayer(bad), 0) << bad;
    // Three separate reasons for refusal: a layer past the end, a buffer one byte short, and a
    // null buffer with a sufficient size.
    EXPECT_EQ(set.pixels(3, px.data(), px.size()), 1);
    EXPECT_EQ(set.pixels(1, px.data(), px.size() - 1), 1);
    EXPECT_EQ(set.pixels(1, nullptr, px.size()), 1);
}

TEST_F(RtTest, FailingCaptureThrowsAndLeavesNoGlObject)
{
    const GlObjects before = glObjects();
    // Runs with and without stencil, because the failing constructor has to undo the attachments
    // of either choice.
    for (int stencil : {0, 1}) {
        try {
            // Zero-sized attachments make the frame buffer incomplete.
            YK::OSR::glCapture capture(0, 0, stencil);
            ADD_FAILURE() << "no exception";
        } catch (const TQ::TqException& e) {
            EXPECT_EQ(e.line, 36);
            EXPECT_EQ(e.file, "src\\lib\\RT\\glCapture");
        }
        // C++ runs no destructor for an object whose constructor threw, so the constructor itself
        // must release what it made and unbind its framebuffer before the exception leaves.
        EXPECT_EQ(boundFramebuffer(), 0);
        EXPECT_TRUE(glObjects() == before) << "stencil " << stencil;
    }
}

TEST_F(RtTest, CaptureDepthIsASampledTextureAndReadsBackInEachFormat)
{
    YK::OSR::glCapture capture(5, 3, 1);
    EXPECT_TRUE(glIsTexture(capture.depthId()));
    capture.startRender();
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    GLint stencilBits = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT,
                                          GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &stencilBits);
    EXPECT_EQ(stencilBits, 8);
    clearTo(0.2f, 0.4f, 0.6f, 1.0f);
    glClearDepth(0.25);
    glClear(GL_DEPTH_BUFFER_BIT);
    capture.endRender();

    // Rows of 5 RGB pixels are 15 bytes: read without row padding.
    std::vector<uint8_t> rgb(5 * 3 * 3 + 1, 0xEE);
    // The vector has 46 bytes but only 45 are offered. With GL's default row alignment of 4, each
    // 15-byte row would take 16 bytes and spill into the guard byte at index 45.
    ASSERT_EQ(capture.pixels(rgb.data(), 5 * 3 * 3, GL_RGB), 0);
    // 0.2 * 255 = 51 is the red of the first pixel. Byte 44 is the blue of the last one, 0.6 * 255
    // = 153.
    EXPECT_NEAR(rgb[0], 51, 1);
    EXPECT_NEAR(rgb[44], 153, 1);
    EXPECT_EQ(rgb[45], 0xEE) << "wrote past the buffer";
    std::vector<uint8_t> bgra(5 * 3 * 4);
    ASSERT_EQ(capture.pixels(bgra.data(), bgra.size(), GL_BGRA), 0);
    // In BGRA order the first byte is blue, hence 153 here and not 51.
    EXPECT_NEAR(bgra[0], 153, 1);
    EXPECT_EQ(capture.pixels(bgra.data(), bgra.size() - 1, GL_RGBA), 1);
    // The buffer is large enough, so this refusal is about the format alone.
    EXPECT_EQ(capture.pixels(bgra.data(), bgra.size(), GL_DEPTH_COMPONENT), 1);

    std::vector<uint32_t> depth(5 * 3);
    glBindTexture(GL_TEXTURE_2D, capture.depthId());
    glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, depth.data());
    // GL_UNSIGNED_INT_24_8 packs depth into the upper 24 bits and stencil into the lower 8. The
    // shift drops the stencil, and dividing by the largest 24-bit value gives back the 0.25 of the
    // clear.
    EXPECT_NEAR((depth[7] >> 8) / double(0xFFFFFF), 0.25, 1e-4);
}

TEST_F(RtTest, DepthTargetsReadTheirRedChannelAndDepth)
{
    YK::OSR::RTDepth depth(5, 3);
    YK::OSR::RTCmVerify verify(5, 3);
    YK::OSR::RTTopDepth top(5, 3);
    EXPECT_TRUE(glIsTexture(depth.depthId()));
    EXPECT_TRUE(glIsTexture(verify.depthId()));
    GLint internal = 0;
    glBindTexture(GL_TEXTURE_2D, verify.depthId());
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
    EXPECT_EQ(internal, GL_DEPTH_COMPONENT24);

    // The shared base class lets one loop start, clear and end the three targets; reading back
    // differs by type and is done one by one below.
    for (const YK::OSR::RenderTexture* t : {static_cast<YK::OSR::RenderTexture*>(&depth),
                                            static_cast<YK::OSR::RenderTexture*>(&verify),
                                            static_cast<YK::OSR::RenderTexture*>(&top)}) {
        t->startRender();
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        // A negative red survives only in a float colour buffer; a normalized one would clamp it
        // to 0.
        clearTo(-3.5f, 2.0f, 0, 0);
        glClearDepth(0.5);
        glClear(GL_DEPTH_BUFFER_BIT);
        t->endRender();
    }
    std::vector<float> red(15, 0);
    // The size counts floats, not bytes: one red value per pixel makes 5 * 3 = 15, and 14 is
    // refused further down.
    ASSERT_EQ(depth.pixels(red.data(), red.size()), 0);
    EXPECT_FLOAT_EQ(red[14], -3.5f);
    ASSERT_EQ(top.pixels(red.data(), red.size()), 0);
    EXPECT_FLOAT_EQ(red[0], -3.5f);
    EXPECT_EQ(verify.pixels(red.data(), red.size() - 1), 1);
    ASSERT_EQ(verify.pixels(red.data(), red.size()), 0);
    EXPECT_FLOAT_EQ(red[3], -3.5f);

    // 5 bytes a row: no padding may overrun a 15-byte buffer.
    std::vector<uint8_t> z(16, 0xEE);
    ASSERT_EQ(verify.pixelsDepth(z.data(), 15), 0);
    // Depth comes back as one byte per pixel: 0.5 * 255 = 127.5, so 127 or 128 both pass. Byte 14
    // is the last pixel and byte 15 a guard that must stay as it was.
    EXPECT_NEAR(z[14], 128, 1);
    EXPECT_EQ(z[15], 0xEE);
    EXPECT_EQ(verify.pixelsDepth(z.data(), 14), 1);
}

TEST_F(RtTest, ColourAndShadowTargetsReadBack)
{
    YK::OSR::RenderColorTarget color(4, 2);
    YK::OSR::RenderShadowTarget shadow(4, 2);
    color.startRender();
    clearTo(-1, 0.5f, 2, 3);
    // This start comes while the colour target is still being drawn to. The colour target keeps
    // its content, as the read below shows.
    shadow.startRender();
    clearTo(0, 1, 0, 1);
    shadow.endRender();
    std::vector<float> rgba(32);
    ASSERT_EQ(color.pixels(rgba.data(), rgba.size()), 0);
    // Index 28 is the red and 31 the alpha of the last of 8 pixels. Values of -1 and 3 show that
    // the colour target stores floats outside 0 to 1.
    EXPECT_FLOAT_EQ(rgba[28], -1);
    EXPECT_FLOAT_EQ(rgba[31], 3);
    EXPECT_EQ(color.pixels(rgba.data(), 31), 1);
    std::vector<uint8_t> bytes(32);
    ASSERT_EQ(shadow.pixels(bytes.data(), bytes.size()), 0);
    EXPECT_EQ(bytes[1], 255);
    EXPECT_EQ(shadow.pixels(bytes.data(), 31), 1);
}

TEST_F(RtTest, EveryTargetReleasesAllItsGlObjects)
{
    // A shared_ptr<void> from make_shared still remembers the real type's deleter, so reset() runs
    // the right destructor although the type is erased. A new target type gets its leak check by
    // one more row here.
    const std::vector<std::pair<const char*, std::function<std::shared_ptr<void>()>>> makers = {
        {"RTDepth", [] { return std::make_shared<YK::OSR::RTDepth>(16, 8); }},
        {"RTCmVerify", [] { return std::make_shared<YK::OSR::RTCmVerify>(16, 8); }},
        {"RTTopDepth", [] { return std::make_shared<YK::OSR::RTTopDepth>(16, 8); }},
        {"RenderColorTarget", [] { return std::make_shared<YK::OSR::RenderColorTarget>(16, 8); }},
        {"RenderShadowTarget", [] { return std::make_shared<YK::OSR::RenderShadowTarget>(16, 8); }},
        {"RenderLayerSet", [] { return std::make_shared<YK::OSR::RenderLayerSet>(16, 8, 3); }},
        {"glCapture", [] { return std::make_shared<YK::OSR::glCapture>(16, 8, 1); }},
    };
    const GlObjects before = glObjects();
    for (const auto& [name, make] : makers) {
        std::shared_ptr<void> target = make();
        // Without this check, a maker that created no GL object would pass the leak test below.
        EXPECT_FALSE(glObjects() == before) << name << " made nothing";
        target.reset();
        EXPECT_TRUE(glObjects() == before) << name;
    }
}

TEST_F(RtTest, DocumentExitDeletesTheTargetsTheBlockHolds)
{
    const GlObjects before = glObjects();
    YkDispPriVars& p = pri();
    // The block takes ownership of these raw pointers, and docExit deletes them. Entries 2 and 1
    // sit among null neighbours, so the cleanup has to look past empty slots. The shadow target is
    // covered by the census.
    p.rteBase[2] = new YK::OSR::RenderColorTarget(8, 8);
    p.shadowTarget = new YK::OSR::RenderShadowTarget(8, 8);
    p.depthTargets[1] = new YK::OSR::RTDepth(8, 8);
    p.docExit();
    EXPECT_EQ(p.rteBase[2], nullptr);
    EXPECT_EQ(p.depthTargets[1], nullptr);
    EXPECT_TRUE(glObjects() == before);
}

// A toolkit's window can be a frame-buffer object of the host: a target gives
// that one back when it ends, not frame buffer 0.
TEST_F(RtTest, EndingATargetGivesTheHostItsOwnFramebufferBack)
{
    GLuint hostFbo = 0, hostColour = 0;
    glGenFramebuffers(1, &hostFbo);
    // The host framebuffer needs a colour attachment to be complete, and the renderbuffer supplies
    // it.
    glGenRenderbuffers(1, &hostColour);
    glBindRenderbuffer(GL_RENDERBUFFER, hostColour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 4, 4);
    glBindFramebuffer(GL_FRAMEBUFFER, hostFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, hostColour);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));

    {
        // The inner scope destroys the target while the host's framebuffer still exists; that one
        // is deleted only at the end of the test.
        YK::OSR::RenderShadowTarget target(4, 2);
        target.startRender();
        EXPECT_NE(boundFramebuffer(), GLint(hostFbo));
        target.endRender();
        EXPECT_EQ(boundFramebuffer(), GLint(hostFbo));
        // Twice, so the host's binding is asked afresh each time.
        target.startRender();
        target.endRender();
        EXPECT_EQ(boundFramebuffer(), GLint(hostFbo));
    }

    // The same steps with the window's framebuffer 0 bound show that the target restores what was
    // current at its start and not a value kept from the earlier case.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    {
        YK::OSR::RenderShadowTarget target(4, 2);
        target.startRender();
        target.endRender();
        EXPECT_EQ(boundFramebuffer(), 0);
    }
    glDeleteFramebuffers(1, &hostFbo);
    glDeleteRenderbuffers(1, &hostColour);
}
