/*
 * Records drawing calls into EMF files through a metafile context, then reads those files back,
 * plays them into RGB buffers and checks single pixels. The fixture holds a display context and a
 * frame, and both must exist before a metafile is opened. A recording is complete only after
 * PlEmfClose, so header reads and playback come after it. Some tests then change bytes of the
 * closed file at fixed offsets, to see which files the reader and player refuse and which they
 * draw within the image.
 */
#include <morvel/platform.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Overwrites four bytes in place, lowest byte first, as EMF stores its integers: 62 becomes 3e 00
// 00 00. The string must already hold at + 4 bytes, since nothing here grows it.
void put32(std::string& f, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        f[at + size_t(i)] = char(v >> (8 * i));
}

// A metafile context on the display, its frame 100 x 100 pixels of it.
class Metafile : public ::testing::Test {
protected:
    void SetUp() override
    {
        reference_ = PlDcCreatePrinter("DISPLAY", nullptr, nullptr);
        ASSERT_NE(reference_, nullptr);
        const double pxPerMm = double(PlDcCaps(reference_, PL_HORZRES)) / PlDcCaps(reference_, PL_HORZSIZE);
        // EMF frames are in hundredths of a millimetre, so 100 pixels become millimetres and then
        // times 100. With 1920 pixels over 508 mm there are about 3.78 pixels per mm, giving 26.46
        // mm and a frame edge of 2645.
        frame_[2] = int(100 / pxPerMm * 100);
        frame_[3] = int(100 / double(PlDcCaps(reference_, PL_VERTRES)) * PlDcCaps(reference_, PL_VERTSIZE) * 100);
    }
    // GoogleTest runs this even after a fatal failure in SetUp, so reference_ can still be null
    // here; PlDcDelete answers null with an error code.
    void TearDown() override { PlDcDelete(reference_); }

    // The path is relative to the working folder and an existing file of that name is recorded
    // anew. The caller ends the context with PlEmfClose.
    HDC open(const char* path) { return PlEmfCreate(reference_, path, frame_); }

    HDC reference_ = nullptr;
    int frame_[4] = {0, 0, 0, 0};
};

// Follows one pen through its life: refused counts, selection, a delete refused while selected, a
// delete that works, and reuse of its handle value. The order matters, because each expectation
// depends on the state left by the one before.
TEST_F(Metafile, ObjectsAndSizesAreChecked)
{
    HDC dc = open("objects.emf");
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(PlDcKindOf(dc), PL_DC_METAFILE);
    // There are 256 real entries, so the refusal of 256 is about the count and not about missing
    // memory; 255 is accepted just below.
    std::vector<uint32_t> dashes(256, 3);
    EXPECT_EQ(PlEmfExtCreatePen(dc, PL_PS_GEOMETRIC | PL_PS_USERSTYLE, 2, 0, 256, dashes.data()), 0u);
    EXPECT_EQ(PlEmfExtCreatePen(dc, PL_PS_GEOMETRIC | PL_PS_USERSTYLE, 2, 0, -1, dashes.data()), 0u);
    const PlGdiObject pen = PlEmfExtCreatePen(dc, PL_PS_GEOMETRIC | PL_PS_USERSTYLE, 2, 0, 255, dashes.data());
    ASSERT_NE(pen, 0u);
    // Selecting returns the object it replaces, which shows that a new context starts with the
    // stock black pen.
    EXPECT_EQ(PlEmfSelectObject(dc, pen), PL_BLACK_PEN);
    EXPECT_NE(PlEmfDeleteObject(dc, pen), 0);  // selected
    EXPECT_EQ(PlEmfSelectObject(dc, PL_BLACK_PEN), pen);
    EXPECT_EQ(PlEmfDeleteObject(dc, pen), 0);
    EXPECT_NE(PlEmfDeleteObject(dc, pen), 0);  // gone
    // A failed selection answers 0, so callers can tell it from a replaced object.
    EXPECT_EQ(PlEmfSelectObject(dc, pen), 0u);
    // The freed slot is the next object's.
    EXPECT_EQ(PlEmfCreateSolidBrush(dc, PlRgb(1, 2, 3)), pen);
    EXPECT_EQ(PlEmfCreatePalette(dc, 257, nullptr), 0u);
    EXPECT_NE(PlEmfTextOut(dc, 0, 0, std::string(9000, 'x').c_str()), 0);
    EXPECT_NE(PlEmfEndPath(dc), 0);  // no path open
    EXPECT_NE(PlEmfSetBkMode(dc, 7), 0);
    // Four bytes for each of 4 x 4 pixels, 64 in all, although the bitmap is created with a depth
    // of 24.
    const std::vector<uint8_t> rgba(4 * 4 * 4, 200);
    HBITMAP bitmap = PlBitmapCreate(4, 4, 24, rgba.data(), nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(PlEmfStretchBlt(dc, 0, 0, 10, 10, bitmap, 0, 0, 4, 4), 0);
    EXPECT_NE(PlEmfStretchBlt(dc, 0, 0, 10, 10, nullptr, 0, 0, 4, 4), 0);
    PlBitmapDelete(bitmap);
    ASSERT_EQ(PlEmfClose(dc), 0);
    // The handle is gone with the close; a printer context is no metafile.
    EXPECT_NE(PlEmfMoveTo(dc, 1, 1), 0);
    EXPECT_NE(PlEmfMoveTo(reference_, 1, 1), 0);
    EXPECT_NE(PlEmfClose(reference_), 0);
    PlEmfHeader h;
    ASSERT_EQ(PlEmfReadHeader("objects.emf", &h), 0);
    // The pen and the brush shared one slot, and EMF counts the reserved entry 0 as well, which
    // makes 2. Without slot reuse the count would be higher.
    EXPECT_EQ(h.handles, 2);
    EXPECT_EQ(h.bytes, readFile("objects.emf").size());
    EXPECT_EQ(PlEmfCreate(reference_, "no/such/folder/x.emf", frame_), nullptr);
}

TEST_F(Metafile, PlayerFillsStrokesAndDashes)
{
    HDC dc = open("play.emf");
    ASSERT_NE(dc, nullptr);
    // The frame is 100 display pixels wide and the image is 100 pixels wide, so one recorded unit
    // is about one image pixel and the coordinates below can be checked directly.
    const PlGdiObject brush = PlEmfCreateSolidBrush(dc, PlRgb(0, 0, 255));
    ASSERT_NE(PlEmfSelectObject(dc, brush), 0u);
    // A filled square from 10 to 40 in both directions.
    ASSERT_EQ(PlEmfBeginPath(dc), 0);
    PlEmfMoveTo(dc, 10, 10);
    PlEmfLineTo(dc, 40, 10);
    PlEmfLineTo(dc, 40, 40);
    PlEmfLineTo(dc, 10, 40);
    PlEmfCloseFigure(dc);
    ASSERT_EQ(PlEmfEndPath(dc), 0);
    ASSERT_EQ(PlEmfFillPath(dc), 0);
    // A dashed red line along y = 70: 10 on, 10 off.
    const uint32_t dashes[] = {10, 10};
    const PlGdiObject pen = PlEmfExtCreatePen(dc, PL_PS_GEOMETRIC | PL_PS_USERSTYLE, 3, PlRgb(255, 0, 0), 2, dashes);
    ASSERT_NE(PlEmfSelectObject(dc, pen), 0u);
    PlEmfBeginPath(dc);
    PlEmfMoveTo(dc, 0, 70);
    PlEmfLineTo(dc, 100, 70);
    PlEmfEndPath(dc);
    ASSERT_EQ(PlEmfStrokePath(dc), 0);
    // A dashed line far longer than the image: only its part on the image
    // is walked. And a pattern of no length draws solid.
    const uint32_t fine[] = {2, 2}, none[] = {0, 0};
    ASSERT_NE(PlEmfSelectObject(dc, PlEmfExtCreatePen(dc, PL_PS_GEOMETRIC | PL_PS_USERSTYLE, 1, PlRgb(255, 0, 0), 2, fine)), 0u);
    PlEmfBeginPath(dc);
    // The ends are 4,000,000,000 units apart, more than a 32-bit int holds, and the 4-unit pattern
    // would repeat 1,000,000,000 times if walked from end to end.
    PlEmfMoveTo(dc, -2000000000, 85);
    PlEmfLineTo(dc, 2000000000, 85);
    PlEmfEndPath(dc);
    ASSERT_EQ(PlEmfStrokePath(dc), 0);
    ASSERT_NE(PlEmfSelectObject(dc, PlEmfExtCreatePen(dc, PL_PS_GEOMETRIC | PL_PS_USERSTYLE, 1, PlRgb(255, 0, 0), 2, none)), 0u);
    PlEmfBeginPath(dc);
    PlEmfMoveTo(dc, 0, 95);
    PlEmfLineTo(dc, 100, 95);
    PlEmfEndPath(dc);
    ASSERT_EQ(PlEmfStrokePath(dc), 0);
    ASSERT_EQ(PlEmfClose(dc), 0);

    // The buffer starts white, so a pixel that reads 255, 255, 255 later is one the player left
    // alone or painted white.
    std::vector<uint8_t> rgb(100 * 100 * 3, 255);
    ASSERT_EQ(PlEmfPlay("play.emf", 100, 100, rgb.data()), 0);
    auto at = [&](int x, int y) {
        // Rows follow one another from the top with three bytes a pixel and no padding: (25, 70)
        // starts at byte (70 * 100 + 25) * 3 = 21075.
        const uint8_t* p = &rgb[(size_t(y) * 100 + size_t(x)) * 3];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(at(25, 25), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(at(45, 25), (std::vector<int>{255, 255, 255}));
    // The pattern starts with the line at x = 0, so 0 to 10 is drawn, 10 to 20 is a gap and 20 to
    // 30 is drawn; x = 5, 15 and 25 sit in the middle of those runs, away from rounding at their
    // ends.
    EXPECT_EQ(at(5, 70), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(at(15, 70), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(at(25, 70), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(at(25, 76), (std::vector<int>{255, 255, 255}));
    int red = 0, white = 0;
    for (int x = 0; x < 100; ++x) {
        const bool isRed = at(x, 85) == std::vector<int>{255, 0, 0};
        red += isRed;
        white += !isRed;
        EXPECT_EQ(at(x, 95), (std::vector<int>{255, 0, 0})) << x;
    }
    // Two on and two off should give about 50 of each over 100 pixels. The bounds of 20 leave room
    // for rounding and for where the pattern starts, but catch a solid or an absent line.
    EXPECT_GT(red, 20);
    EXPECT_GT(white, 20);
}

TEST_F(Metafile, TextIsPlayedBelowAndRightOfItsPointOrLeftOfIt)
{
    HDC dc = open("text.emf");
    ASSERT_NE(dc, nullptr);
    ASSERT_EQ(PlEmfTextOut(dc, 10, 20, "MMMM"), 0);
    // Alignment applies to text recorded from here on, so the first string keeps the default and
    // grows right from x = 10, while the second ends at x = 90.
    ASSERT_EQ(PlEmfSetTextAlign(dc, PL_TA_RIGHT), 0);
    ASSERT_EQ(PlEmfTextOut(dc, 90, 60, "MMMM"), 0);
    ASSERT_EQ(PlEmfClose(dc), 0);
    std::vector<uint8_t> rgb(100 * 100 * 3, 255);
    ASSERT_EQ(PlEmfPlay("text.emf", 100, 100, rgb.data()), 0);
    // Ink in each box, none outside both.
    auto ink = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        // Counts pixels whose red channel is exactly 0, so partly covered grey edges of letters
        // are not ink. The upper bounds x1 and y1 are excluded.
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += rgb[(size_t(y) * 100 + size_t(x)) * 3] == 0;
        return n;
    };
    const int first = ink(10, 20, 60, 40), second = ink(40, 60, 90, 80);
    EXPECT_GT(first, 20);
    EXPECT_GT(second, 20);
    // The two boxes do not overlap, so equal sums mean that no black pixel lies outside them.
    EXPECT_EQ(ink(0, 0, 100, 100), first + second);
}

TEST_F(Metafile, FilesWhoseSizesDoNotHoldTogetherAreRefused)
{
    HDC dc = open("good.emf");
    ASSERT_NE(dc, nullptr);
    const uint32_t dashes[] = {4, 4};
    ASSERT_NE(PlEmfExtCreatePen(dc, PL_PS_GEOMETRIC | PL_PS_USERSTYLE, 1, 0, 2, dashes), 0u);
    ASSERT_EQ(PlEmfClose(dc), 0);
    const std::string good = readFile("good.emf");
    // The header takes 108 bytes and the pen record follows it. That record is 52 bytes up to its
    // dashes plus 2 * 4 for the two of them, 60 in all, so the offsets patched below exist.
    ASSERT_GT(good.size(), 108u + 60u);
    std::vector<uint8_t> rgb(10 * 10 * 3);
    // The unchanged file must play first; otherwise the refusals below could come from something
    // other than the patched bytes.
    ASSERT_EQ(PlEmfPlay("good.emf", 10, 10, rgb.data()), 0);

    struct Case {
        const char* name;
        std::string bytes;
    };
    // Four bytes are one whole word, so the length still divides by 4 and only its disagreement
    // with the recorded sizes is wrong.
    std::string cut = good.substr(0, good.size() - 4);
    std::string pastEnd = good;
    // 0x7ffffff0 divides by 4, so this case tests the end of the file and not the word rule, which
    // the 62 below tests.
    put32(pastEnd, 108 + 4, 0x7ffffff0);  // the pen record's size
    std::string odd = good;
    put32(odd, 108 + 4, 62);
    std::string signature = good;
    put32(signature, 40, 0);
    std::string dashCount = good;
    put32(dashCount, 108 + 48, 255);  // more dashes than the record holds
    const Case cases[] = {{"cut short", cut},           {"record past the end", pastEnd},
                          {"size not of words", odd},   {"no signature", signature},
                          {"empty", std::string()}};
    PlEmfHeader h;
    for (const Case& c : cases) {
        writeFile("bad.emf", c.bytes);
        EXPECT_NE(PlEmfReadHeader("bad.emf", &h), 0) << c.name;
        EXPECT_NE(PlEmfPlay("bad.emf", 10, 10, rgb.data()), 0) << c.name;
    }
    // The header read accepts this one because the record sizes still agree. Only playing the pen
    // looks at its count, where 255 dashes would need 52 + 1020 = 1072 bytes in a record of 60.
    writeFile("bad.emf", dashCount);
    EXPECT_EQ(PlEmfReadHeader("bad.emf", &h), 0);
    EXPECT_NE(PlEmfPlay("bad.emf", 10, 10, rgb.data()), 0);
    EXPECT_NE(PlEmfPlay("good.emf", 0, 10, rgb.data()), 0);
}


// Records that map beyond int or ask for far more work than the image
// holds: each plays, and only the image's own pixels are touched.
struct HostileCase {
    const char* name;
    std::function<void(HDC)> record;
    int frame[4];  // replaces the header frame when right > left or any is set
    std::vector<int> centre;  // the colour at the image's centre afterwards
};

TEST_F(Metafile, HostileRecordsPlayInsideTheImage)
{
    const std::vector<int> white{255, 255, 255}, red{255, 0, 0}, grey{200, 200, 200};
    auto line = [](int x0, int y0, int x1, int y1) {
        // Captures the coordinates by value, because the returned function runs later, when the
        // parameters of this call are gone.
        return [=](HDC dc) {
            PlEmfMoveTo(dc, x0, y0);
            PlEmfLineTo(dc, x1, y1);
        };
    };
    // The lowest int is written as -2147483647 - 1 because 2147483648 does not fit an int. Right
    // minus left is then 4294967295, and the recorded line shrinks to a tiny fraction of a pixel,
    // so the centre is expected to stay white.
    const HostileCase cases[] = {
        {"frame whose right minus left overflows int", line(0, 0, 100, 100),
         {-2147483647 - 1, -2147483647 - 1, 2147483647, 2147483647}, white},
        {"fill of a path with no figure",
         [](HDC dc) {
             PlEmfBeginPath(dc);
             PlEmfEndPath(dc);
             PlEmfFillPath(dc);
         },
         {0, 0, 0, 0}, white},
        {"frame of 0.01 mm: a line end beyond int",
         [](HDC dc) {
             // The whole 64-pixel image covers about 0.01 mm, so a display pixel of 0.25 mm maps
             // to some 1600 image pixels and the line's end to about 3.2e12. The diagonal still
             // runs through the centre.
             PlEmfSelectObject(dc, PlEmfCreatePen(dc, PL_PS_SOLID, 1, PlRgb(255, 0, 0)));
             PlEmfMoveTo(dc, 0, 0);
             PlEmfLineTo(dc, 2000000000, 2000000000);
         },
         {0, 0, 1, 1}, red},
        {"frame of 0.01 mm: a stretch-blit beyond int",
         [](HDC dc) {
             const std::vector<uint8_t> rgba(4 * 4 * 4, 200);
             HBITMAP bitmap = PlBitmapCreate(4, 4, 24, rgba.data(), nullptr, 0);
             // The right and bottom edges are at -2000000000 + 2147483647 = 147483647, so the
             // target covers the image and its centre takes the bitmap's grey.
             PlEmfStretchBlt(dc, -2000000000, -2000000000, 2147483647, 2147483647, bitmap, 0, 0, 4, 4);
             // The bitmap goes before the metafile is closed and played, yet its grey is expected
             // at the centre, so the recording must keep the pixels itself.
             PlBitmapDelete(bitmap);
         },
         {0, 0, 1, 1}, grey},
        {"dashed geometric pen 2e9 units wide",
         [](HDC dc) {
             const uint32_t dashes[] = {1, 1};
             PlEmfSelectObject(dc, PlEmfExtCreatePen(dc, PL_PS_GEOMETRIC | PL_PS_USERSTYLE, 2000000000,
                                                     PlRgb(255, 0, 0), 2, dashes));
             // The frame's 100 units cover 64 pixels, so y = 50 lands on row 32, the row that is
             // checked. At 1 on and 1 off, the line would hold 2,000,000,000 repeats.
             PlEmfMoveTo(dc, -2000000000, 50);
             PlEmfLineTo(dc, 2000000000, 50);
         },
         {0, 0, 0, 0}, red},
    };
    for (const HostileCase& c : cases) {
        HDC dc = open("hostile.emf");
        ASSERT_NE(dc, nullptr) << c.name;
        c.record(dc);
        ASSERT_EQ(PlEmfClose(dc), 0) << c.name;
        std::string file = readFile("hostile.emf");
        // Four zeros mean that the recorded frame stays. Otherwise left, top, right and bottom go
        // in at bytes 24, 28, 32 and 36 of the header, after the file is closed, since PlEmfClose
        // completes it.
        if (c.frame[0] || c.frame[1] || c.frame[2] || c.frame[3])
            for (int i = 0; i < 4; ++i)
                put32(file, 24 + 4 * size_t(i), uint32_t(c.frame[i]));
        writeFile("hostile.emf", file);
        // The buffer is exactly the image, 12288 bytes, so a pixel drawn beyond the last row would
        // fall outside it.
        std::vector<uint8_t> rgb(64 * 64 * 3, 255);
        ASSERT_EQ(PlEmfPlay("hostile.emf", 64, 64, rgb.data()), 0) << c.name;
        const uint8_t* p = &rgb[(32 * 64 + 32) * 3];
        EXPECT_EQ((std::vector<int>{p[0], p[1], p[2]}), c.centre) << c.name;
    }
}

}  // namespace
