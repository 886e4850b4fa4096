/*
 * Exercises the off-screen image buffer, the bitmap dump of a texture and the reading of window
 * pixels. Each test draws or allocates through GL, calls the function and compares the result with
 * GL queries, published state or the bytes themselves. The functions return 0 on success and 1 for
 * the refused arguments tried here. The image buffer is shared state and has to be deleted before
 * another size can be made.
 */
#include "rt_fixture.h"

#include <fstream>
#include <iterator>
#include <vector>
#include <morvel/disp/image_buffer.h>
#include <morvel/disp/rt.h>

using morvel::test::glObjects;
using morvel::test::GlObjects;
using morvel::test::RtTest;

namespace {

struct SizeCase {
    int width, height;
    uint32_t madeWidth, madeHeight;
};

std::vector<uint8_t> fileBytes(const char* name)
{
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The top byte is widened first, because shifting a byte of 128 or more by 24 would overflow int.
// Nothing checks the range: at + 3 must lie inside the vector.
uint32_t le32(const std::vector<uint8_t>& b, size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

}  // namespace

TEST_F(RtTest, ImageBufferSidesArePowersOfTwo)
{
    // Each side is rounded up by itself: 640 x 300 becomes 1024 x 512, and 512 stays. 20000 would
    // round to 32768 but is held to 16384.
    for (const SizeCase& c : {SizeCase{1000, 600, 1024, 1024}, SizeCase{640, 300, 1024, 512},
                              SizeCase{512, 512, 512, 512}, SizeCase{20000, 3, 16384, 4}}) {
        ASSERT_EQ(diImageBufferInit(c.width, c.height), 0) << c.width;
        EXPECT_EQ(pub().imageBufferWidth, c.madeWidth);
        EXPECT_EQ(pub().imageBufferHeight, c.madeHeight);
        GLint w = 0;
        glBindTexture(GL_TEXTURE_2D, pub().imageBufferColor);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        EXPECT_EQ(uint32_t(w), c.madeWidth);
        EXPECT_TRUE(glIsTexture(pub().imageBufferDepth));
        // Needed in each pass, as an existing buffer would keep its old size at the next init.
        EXPECT_EQ(diImageBufferDel(), 0);
    }
}

TEST_F(RtTest, ImageBufferIsMadeOnceAndDeletedWhole)
{
    const GlObjects before = glObjects();
    ASSERT_EQ(diImageBufferInit(100, 50), 0);
    const uint32_t fbo = pub().imageBufferFbo;
    ASSERT_NE(fbo, 0u);
    // The second call succeeds without making anything: the width stays 128, rounded up from 100.
    ASSERT_EQ(diImageBufferInit(900, 900), 0);
    EXPECT_EQ(pub().imageBufferFbo, fbo);
    EXPECT_EQ(pub().imageBufferWidth, 128u);

    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    EXPECT_EQ(diImageBufferDel(), 0);
    EXPECT_EQ(pub().imageBufferFbo, 0u);
    EXPECT_EQ(pub().imageBufferWidth, 0u);
    EXPECT_TRUE(glObjects() == before);
    // Deleting when nothing exists also counts as success.
    EXPECT_EQ(diImageBufferDel(), 0);
}

TEST_F(RtTest, SavedImageHoldsTheTexturePixels)
{
    {
        // An older file is there first, so the size check below also shows that the dump replaces
        // it. The block closes the stream before the save.
        std::ofstream old("./FBOimage.bmp");
        old << "an older dump";
    }
    YK::OSR::glCapture capture(3, 2, 0);
    capture.startRender();
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // glClear obeys the scissor box, so only the pixel at x 2, y 1, the top right one, turns blue.
    glEnable(GL_SCISSOR_TEST);
    glScissor(2, 1, 1, 1);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    capture.endRender();

    ASSERT_EQ(diFBOSaveImage(capture.colorId(), 3, 2), 0);
    const std::vector<uint8_t> bmp = fileBytes("./FBOimage.bmp");
    ASSERT_EQ(bmp.size(), 54u + 2 * 12);  // rows of 9 bytes padded to 12
    EXPECT_EQ(bmp[0], 'B');
    // In the bitmap header the width is at byte 18, the height at 22 and the bits per pixel at 28.
    EXPECT_EQ(le32(bmp, 18), 3u);
    EXPECT_EQ(le32(bmp, 22), 2u);
    EXPECT_EQ(bmp[28], 24);
    // Bottom row first, BGR: the first pixel red, the top right blue.
    EXPECT_EQ(bmp[54 + 0], 0);
    EXPECT_EQ(bmp[54 + 2], 255);
    // Second row, third pixel: 54 header bytes, 12 for the first row, then 2 pixels of 3 bytes.
    EXPECT_EQ(bmp[54 + 12 + 6], 255);
    EXPECT_EQ(bmp[54 + 12 + 8], 0);

    // A size that is not the texture's would overrun the dump buffer.
    EXPECT_EQ(diFBOSaveImage(capture.colorId(), 2, 2), 1);
    EXPECT_EQ(diFBOSaveImage(capture.colorId(), 3, 0), 1);
}

TEST_F(RtTest, WindowPixelsReadAsBgraIntoABufferLargeEnough)
{
    glClearColor(1, 0.5f, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The image needs 24 bytes; the extra one holds a marker that shows any write past the end.
    std::vector<uint8_t> px(3 * 2 * 4 + 1, 0xEE);
    ASSERT_EQ(diInqPixelData(4, 4, 3, 2, px.data(), 3 * 2 * 4), 0);
    EXPECT_EQ(px[0], 0);
    // 0.5 of 255 is 127.5, which may be rounded either way.
    EXPECT_NEAR(px[1], 128, 1);
    EXPECT_EQ(px[2], 255);
    EXPECT_EQ(px[24], 0xEE);
    GLint readBuffer = 0;
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    EXPECT_EQ(readBuffer, GL_FRONT);

    // 23 is one byte short of the 24 needed.
    EXPECT_EQ(diInqPixelData(0, 0, 3, 2, px.data(), 23), 1);
    EXPECT_EQ(diInqPixelData(0, 0, 0, 2, px.data(), px.size()), 1);
    EXPECT_EQ(diInqPixelData(0, 0, 3, 2, nullptr, px.size()), 1);
}
