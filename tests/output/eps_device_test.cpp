/*
 * Checks, through the text left on disk, a plot device that turns drawing calls into PostScript. A
 * test opens a file with d_eps_open, makes the device current so that the entries of
 * pub().devTable write to that file, draws, returns to the screen device, closes and then reads
 * the result back. The device takes its settings from globals such as the plot parameters and the
 * palette, so these must be filled before the open. Expected texts are compared to the byte;
 * Ghostscript is run on some files to prove they are valid, and one page is rendered and its
 * pixels sampled.
 */
#include <morvel/core.h>
#include <morvel/disp.h>

#include <gtest/gtest.h>

#include "support/plot_params.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "gl/library_test.h"

namespace {

std::string readFile(const std::string& path)
{
    // Binary mode keeps escape bytes as written. A file that can't be opened gives an empty
    // string, which then fails the caller's comparison.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Exit status of Ghostscript on a file, quiet and safe.
int ghostscript(const std::string& args)
{
    const std::string cmd = "gs -q -dSAFER -dBATCH -dNOPAUSE " + args + " >gs.log 2>&1";
    const int r = std::system(cmd.c_str());
    // A shell that didn't exit normally gives -1, which no real exit status (0 to 255) can equal.
    return WIFEXITED(r) ? WEXITSTATUS(r) : -1;
}

// A binary PPM as Ghostscript writes it.
struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    // x and y must lie inside the image. Three bytes make a pixel, so at width 595 pixel (2, 1)
    // starts at byte (595 + 2) * 3 = 1791.
    const unsigned char* at(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};

// A file that isn't P6 gives a 0 x 0 image, which the caller's size checks must catch before it
// samples pixels.
Image readPpm(const std::string& path)
{
    Image img;
    std::ifstream in(path, std::ios::binary);
    // The header's fields, past comment lines.
    auto field = [&in]() {
        std::string t;
        while (in >> t && t[0] == '#')
            std::getline(in, t);
        return t;
    };
    if (field() != "P6")
        return img;
    img.width = std::atoi(field().c_str());
    img.height = std::atoi(field().c_str());
    field();
    // The formatted reads stop before the single whitespace byte that ends the header. Left in
    // place, it would shift the samples by one byte.
    in.get();
    img.rgb.resize(size_t(img.width) * img.height * 3);
    in.read(reinterpret_cast<char*>(img.rgb.data()), std::streamsize(img.rgb.size()));
    return img;
}

int imageQueryAnswer = 0;
int imageQuery() { return imageQueryAnswer; }

class EpsDevice : public morvel::test::LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        // A failed ASSERT in the base SetUp ends only that function, so the failure has to be
        // looked for here before the library is used.
        if (HasFatalFailure())
            return;
        diSetVu(0);
        DspSetVu();
        TgPlotParam = morvel::test::a4PlotParams();
        TsPlotParam& s = TgPlotParam;
        // The leading 4 isn't written as a dash: the prolog's LT1 holds the other four numbers, [2
        // 1 1 1].
        TqStrCpy(s.lineTypes[1], "4,2,1,1,1", sizeof s.lineTypes[1]);
        // Only style 1 has a plot pattern in these tests.
        for (int i = 2; i < 16; ++i)
            pub().plotLineStyles[i][0] = '\0';
        ASSERT_NE(pub().plotLineStyles[1][0], '\0');
        TsColorEnv& env = TgColorEnv;
        // The count covers entries 1 to 3. Entry 0 is set beside them, and the prolog defines it
        // last, as C0.
        env.count = 3;
        env.palette[0] = {0, 0, 0};
        env.palette[1] = {255, 0, 0};
        env.palette[2] = {0, 0, 255};
        env.palette[3] = {0, 128, 0};
        env.background = {255, 255, 255};
        pub().printArcStep = 2.5f;
        TgDspPtrs.plotImageQuery = imageQuery;
        imageQueryAnswer = 0;
    }

    // The body written after the prolog, up to the trailer.
    static std::string body(const std::string& file)
    {
        // The prolog ends with "setfont\n", 8 characters, so the body starts at start + 8. The
        // newline before "restore" belongs to the trailer, which makes the body of an unused page
        // an empty string.
        const size_t start = file.find("setfont\n");
        const size_t end = file.find("\nrestore\n");
        return file.substr(start + 8, end - start - 8);
    }

    static DspView& view() { return *pub().curView; }

    // The table is read after the device has been selected, since the entries passed on must be
    // the plot device's. The screen device is back before the caller closes the file. An ASSERT
    // that fails inside entries ends just that lambda, so the switch back still happens.
    static void draw(const std::function<void(DispDevTable&)>& entries)
    {
        ASSERT_EQ(diSetDspDev(DISP_DEV_EPS), 0);
        entries(pub().devTable);
        diSetDspDev(DISP_DEV_SCREEN);
    }
};

// The scale 2.834646 is 72 / 25.4, points per millimetre, so later coordinates are millimetres.
// The box is the A4 sheet in whole points: 210 mm is 595.28 and 297 mm is 841.89, rounded to 595
// and 842.
const char* const kGoldenA4 =
    "%!PS-Adobe-3.0 EPSF-3.0\n"
    "%%BoundingBox: 0 0 595 842\n"
    "%%Creator: TQ\n"
    "%%EndComments\n"
    "%%BeginDefaults\n"
    "%%EndDefaults\n"
    "%%BeginProlog\n"
    "%%EndProlog\n"
    "%%BeginSetup\n"
    "%%EndSetup\n"
    "%%Page: plot 1\n"
    "save\n"
    "2.834646 2.834646 scale\n"
    "/S {stroke} def\n/M {moveto} def\n/D {lineto} def\n/LW {setlinewidth} def\n"
    "/LT0 {[] 0 setdash} def\n"
    "/LT1 {[2.0000 1.0000 1.0000 1.0000 ] 0 setdash} def\n"
    "/LT2 {[] 0 setdash} def\n/LT3 {[] 0 setdash} def\n/LT4 {[] 0 setdash} def\n"
    "/LT5 {[] 0 setdash} def\n/LT6 {[] 0 setdash} def\n/LT7 {[] 0 setdash} def\n"
    "/LT8 {[] 0 setdash} def\n/LT9 {[] 0 setdash} def\n/LT10 {[] 0 setdash} def\n"
    "/LT11 {[] 0 setdash} def\n/LT12 {[] 0 setdash} def\n/LT13 {[] 0 setdash} def\n"
    "/LT14 {[] 0 setdash} def\n/LT15 {[] 0 setdash} def\n/LT16 {[] 0 setdash} def\n"
    "/C1 {1.00 0.00 0.00 setrgbcolor} def\n"
    "/C2 {0.00 0.00 1.00 setrgbcolor} def\n"
    "/C3 {0.00 0.50 0.00 setrgbcolor} def\n"
    "/C0 {0.00 0.00 0.00 setrgbcolor} def\n"
    "/Helvetica findfont 4 scalefont setfont\n"
    "\nrestore\nshowpage\n%%EOF\n";

TEST_F(EpsDevice, GoldenHeaderAndProlog)
{
    ASSERT_EQ(d_eps_open("a4.eps", &TgPlotParam), 0);
    // The open replaces the arc step of 2.5 set by the fixture, and the close must put back the
    // value it found.
    EXPECT_FLOAT_EQ(pub().printArcStep, 5.0f);
    ASSERT_EQ(d_eps_close(), 0);
    EXPECT_FLOAT_EQ(pub().printArcStep, 2.5f);
    EXPECT_EQ(readFile("a4.eps"), kGoldenA4);
    EXPECT_EQ(ghostscript("-sDEVICE=bbox a4.eps"), 0) << readFile("gs.log");
}

TEST_F(EpsDevice, FullPostScriptWithStartAndEndStrings)
{
    TsPlotParam& s = TgPlotParam;
    s.outputKind = 8;
    s.startStringOn = 1;
    // "EsC" is written as the escape byte whatever the case of its letters; the end string below
    // uses "esc" for the same purpose.
    TqStrCpy(s.startString, "EsC%-12345X", sizeof s.startString);
    s.endStringOn = 1;
    TqStrCpy(s.endString, "escE", sizeof s.endString);
    ASSERT_EQ(d_eps_open("page.ps", &s), 0);
    ASSERT_EQ(d_eps_close(), 0);
    const std::string f = readFile("page.ps");
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // the file begins with this text.
    EXPECT_EQ(f.rfind("\x1b%-12345X\n%!PS-Adobe-3.0\n%%BoundingBox: 0 0 595 842\n"
                      "%%DocumentMedia: Regular 595 842 () () ()\n",
                      0),
              0u);
    EXPECT_NE(f.find("%%BeginDefaults\n%%PageMedia: Regular\n%%EndDefaults\n"), std::string::npos);
    EXPECT_NE(f.find("%%BeginSetup\n<</PageSize [595 842] >> setpagedevice\n%%EndSetup\n"), std::string::npos);
    // Six characters of "%%EOF\n", the escape byte and E make eight, so no newline follows the end
    // string. The literal is split because E is a hex digit and would otherwise join the \x1b
    // escape.
    EXPECT_EQ(f.substr(f.size() - 8), "%%EOF\n\x1b" "E");
}

TEST_F(EpsDevice, LineTypeWithoutCommaFailsTheOpenOnlyWhenItsStyleIsDefined)
{
    // Style 2 has no plot pattern after SetUp, so its faulty string doesn't matter. Style 1 has
    // one, and the same string there makes the open fail.
    TqStrCpy(TgPlotParam.lineTypes[2], "10", sizeof TgPlotParam.lineTypes[2]);
    ASSERT_EQ(d_eps_open("unread.eps", &TgPlotParam), 0);
    ASSERT_EQ(d_eps_close(), 0);

    TqStrCpy(TgPlotParam.lineTypes[1], "10", sizeof TgPlotParam.lineTypes[1]);
    EXPECT_EQ(d_eps_open("bad.eps", &TgPlotParam), 1);
    EXPECT_FLOAT_EQ(pub().printArcStep, 2.5f);
    // What was written before the failure stays; nothing more is written.
    const std::string f = readFile("bad.eps");
    EXPECT_NE(f.find("/LT0 {[] 0 setdash} def\n"), std::string::npos);
    EXPECT_EQ(f.find("/LT1"), std::string::npos);
    // After the failed open the device has no file: drawing and closing both return 1, and the
    // bytes already on disk stay the same.
    draw([](DispDevTable& t) {
        const float p[2] = {1, 1}, q[2] = {2, 2};
        EXPECT_EQ(t.line(p, q), 1);
    });
    EXPECT_EQ(d_eps_close(), 1);
    EXPECT_EQ(readFile("bad.eps"), f);
}

TEST_F(EpsDevice, UnmatchedColourAndZeroedPenMapStillRender)
{
    for (int& pen : TgPlotParam.penMap)
        pen = 0;
    // Lengths of no use (negative, zero) give a solid style, not a refused one.
    TqStrCpy(TgPlotParam.lineTypes[1], "4,-2,0", sizeof TgPlotParam.lineTypes[1]);
    ASSERT_EQ(d_eps_open("zeroed.eps", &TgPlotParam), 0);
    draw([](DispDevTable& t) {
        // The colour matches no palette entry and the pen map holds only zeros, so the line falls
        // back to C0. That name must be defined in the prolog, or Ghostscript would stop on it.
        const DwireAt at{0, {12, 34, 56}, 16, 3};
        EXPECT_EQ(t.setAttributes(&at), 0);
        const float p[2] = {10, 10}, q[2] = {100, 50};
        EXPECT_EQ(t.line(p, q), 0);
    });
    ASSERT_EQ(d_eps_close(), 0);
    const std::string f = readFile("zeroed.eps");
    EXPECT_NE(f.find("/C0 {"), std::string::npos);
    EXPECT_NE(f.find("/LT1 {[] 0 setdash} def"), std::string::npos);
    EXPECT_NE(f.find(" LT16 0.350000 LW C0 10.000000 10.000000 M 100.000000 50.000000 D S"), std::string::npos);
    EXPECT_EQ(ghostscript("-sDEVICE=bbox zeroed.eps"), 0) << readFile("gs.log");
}

TEST_F(EpsDevice, AttributesAreWrittenWhenTheyChangeAndAfterEachOpen)
{
    const DwireAt red{0, {255, 0, 0}, 1, 2};
    const DwireAt blue{0, {0, 0, 255}, 1, 2};
    DshadeAt face{};
    face.frontColor = {0, 128, 0};
    // The second round proves that the open forgets the attributes written last; otherwise red's
    // line type, width or colour could be missing from the new file.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(d_eps_open("attrs.eps", &TgPlotParam), 0);
        // A repeated call writes nothing. Blue shares red's line type and width, so it adds just
        // C2, and the face writes its colour alone.
        draw([&](DispDevTable& t) {
            t.setAttributes(&red);
            t.setAttributes(&red);
            t.setFaceAttributes(&face);
            t.setFaceAttributes(&face);
            t.setAttributes(&blue);
        });
        ASSERT_EQ(d_eps_close(), 0);
        EXPECT_EQ(body(readFile("attrs.eps")), " LT1 0.350000 LW C1 C3 C2") << round;
    }
}

struct EntryCase {
    const char* name;
    bool clip;
    std::function<void(DispDevTable&)> draw;
    const char* body;
};

TEST_F(EpsDevice, DrawingEntriesWriteTheirCommands)
{
    TgPlotArea = {0, 100, 0, 100};
    const EntryCase cases[] = {
        {"polyline leaving and entering the area", true,
         [](DispDevTable& t) {
             // The first segment is cut at x = 100, the second lies wholly outside, and the third
             // comes back in at x = 100. The gap needs a new M, hence two strokes.
             const float xy[] = {10, 50, 150, 50, 150, 80, 50, 80};
             EXPECT_EQ(t.polyline(4, xy), 0);
         },
         " 10.000000 50.000000 M 100.000000 50.000000 D S 100.000000 80.000000 M 50.000000 80.000000 D S"},
        {"polygon wholly outside", true,
         [](DispDevTable& t) {
             const int counts[] = {3};
             const float xy[] = {200, 200, 300, 200, 300, 300};
             EXPECT_EQ(t.polygon(1, counts, 3, xy), 0);
         },
         " newpath"},
        {"point on the border", true,
         [](DispDevTable& t) {
             // The border has a small tolerance: 100.005 is kept and 100.5 is dropped. A point is
             // drawn as a line of no length, and 100.005 prints as its nearest float.
             const float xy[] = {100.005f, 50, 100.5f, 50};
             EXPECT_EQ(t.points(2, xy), 0);
         },
         " 100.004997 50.000000 M 100.004997 50.000000 D S"},
        {"text as a string", false,
         [](DispDevTable& t) {
             const float p[2] = {10, 20};
             EXPECT_EQ(t.text(p, "a(b)\\"), 0);
         },
         " 10.000000 20.000000 M (a\\(b\\)\\\\) show"},
        {"two loops take their points in turn", false,
         [](DispDevTable& t) {
             const int counts[] = {4, 3};
             const float xy[] = {0, 0, 10, 0, 10, 10, 0, 0, 2, 2, 4, 2, 2, 4};
             t.polygon(2, counts, 7, xy);
         },
         " newpath 0.000000 0.000000 M 10.000000 0.000000 D 10.000000 10.000000 D 0.000000 0.000000 D"
         " closepath 2.000000 2.000000 M 4.000000 2.000000 D 2.000000 4.000000 D eofill"},
        {"loop counts beyond the points", false,
         [](DispDevTable& t) {
             // The counts ask for 53 points but 3 are passed. The first loop uses them up, so the
             // second writes nothing, not even a closepath.
             const int counts[] = {3, 50};
             const float xy[] = {1, 1, 5, 1, 1, 5};
             t.polygon(2, counts, 3, xy);
         },
         " newpath 1.000000 1.000000 M 5.000000 1.000000 D 1.000000 5.000000 D eofill"},
        {"facet outline", false,
         [](DispDevTable& t) {
             // The default view: one unit is two device units, the origin at 200, 200.
             const float facet[18] = {0, 0, 0, 0, 0, 1, 10, 0, 0, 0, 0, 1, 0, 10, 0, 0, 0, 1};
             // A corner takes six floats, position then normal. (10, 0) lands at 200 + 20 = 220
             // and (0, 10) at 200 - 20 = 180. Edges are written with both ends, so shared corners
             // appear twice.
             EXPECT_EQ(t.facets(1, facet), 0);
         },
         " 200.000000 200.000000 M 220.000000 200.000000 D 220.000000 200.000000 D 200.000000 180.000000 D"
         " 200.000000 180.000000 D 200.000000 200.000000 D 200.000000 200.000000 D S"},
        {"hierarchical polyline below its tolerance", false,
         [](DispDevTable& t) {
             // The root spans points 0 to 2 with a value of 1.0. That is below 2.0, so the first
             // call draws it as one segment, 200 to 220. It is above 0.1, so the second call goes
             // down to the two children; they have none of their own and are drawn as they are, by
             // way of 210.
             const DspHierNode nodes[] = {{1.0f, 1, 0, 2}, {0.5f, -1, 0, 1}, {0.5f, -1, 1, 2}};
             const float points[] = {0, 0, 0, 0, 5, 0, 0, 0, 10, 0, 0, 0};
             EXPECT_EQ(t.hierPline3(2.0, 2, nullptr, nullptr, nodes, points), 0);
             EXPECT_EQ(t.hierPline3(0.1, 2, nullptr, nullptr, nodes, points), 0);
         },
         " 200.000000 200.000000 M 220.000000 200.000000 D S"
         " 200.000000 200.000000 M 210.000000 200.000000 D 220.000000 200.000000 D S"},
    };
    for (const EntryCase& c : cases) {
        TgPlotParam.marginSwitch2 = c.clip ? 1 : 0;
        ASSERT_EQ(d_eps_open("entries.eps", &TgPlotParam), 0) << c.name;
        draw(c.draw);
        ASSERT_EQ(d_eps_close(), 0) << c.name;
        EXPECT_EQ(body(readFile("entries.eps")), c.body) << c.name;
    }
}

TEST_F(EpsDevice, FailedWriteClosesTheFileAndPutsTheArcStepBack)
{
    ASSERT_EQ(d_eps_open("/dev/full", &TgPlotParam), 0); // the prolog is still buffered
    EXPECT_FLOAT_EQ(pub().printArcStep, 5.0f);
    int failedAt = -1;
    draw([&](DispDevTable& t) {
        const float p[2] = {1, 1}, q[2] = {2, 2};
        // A line writes 42 bytes, so the loop can send about 420,000, enough to push the output
        // past its buffer and onto the full device.
        for (int i = 0; i < 10000 && failedAt < 0; ++i)
            if (t.line(p, q) != 0)
                failedAt = i;
        ASSERT_GE(failedAt, 0);
        EXPECT_FLOAT_EQ(pub().printArcStep, 2.5f);
        // Every entry after the failure finds no file.
        const DwireAt at{0, {255, 0, 0}, 0, 1};
        EXPECT_EQ(t.setAttributes(&at), 1);
        EXPECT_EQ(t.polyline(2, p), 1);
        EXPECT_EQ(t.points(1, p), 1);
    });
    EXPECT_EQ(d_eps_close(), 1);
    EXPECT_FLOAT_EQ(pub().printArcStep, 2.5f);

    // A picture too large for the buffer fails the open itself.
    std::vector<uint8_t> pixels(64 * 64 * 4, 128);
    TgDspPixelData = {64, 64, pixels.data()};
    TgPlotArea = {0, 100, 0, 100};
    imageQueryAnswer = 1;
    EXPECT_EQ(d_eps_open("/dev/full", &TgPlotParam), 1);
    EXPECT_FLOAT_EQ(pub().printArcStep, 2.5f);
    TgDspPixelData = {0, 0, nullptr};
    EXPECT_EQ(d_eps_open("picture.eps", &TgPlotParam), 1); // asked for, but no pixels
    EXPECT_EQ(d_eps_open("no/such/folder/x.eps", &TgPlotParam), 1);
    EXPECT_FLOAT_EQ(pub().printArcStep, 2.5f);
}

TEST_F(EpsDevice, TurnedPictureIsWrittenColumnByColumn)
{
    // Width 2, height 3, rows from the bottom.
    std::vector<uint8_t> px = {
        10, 0, 0, 255, 11, 0, 0, 255,   // row 0 (bottom)
        20, 0, 0, 255, 21, 0, 0, 255,   // row 1
        250, 251, 255, 255, 31, 0, 0, 255, // row 2 (top); its left pixel nearly white
    };
    // The global points at px itself, so the device's colour change shows up in px afterwards. It
    // is cleared at the end of the test, before px is destroyed.
    TgDspPixelData = {2, 3, px.data()};
    TgPlotArea = {0, 100, 0, 50};
    TgPlotParam.rotation = 90;
    // The near-white pixel is within reach of the background colour, and entries 15 and 16 both
    // lead to palette entry 16, so it comes out as 010203.
    TgPlotParam.penMap[15] = 16;
    TgPlotParam.penMap[16] = 16;
    TgColorEnv.palette[16] = {1, 2, 3};
    imageQueryAnswer = 1;
    ASSERT_EQ(d_eps_open("picture.eps", &TgPlotParam), 0);
    ASSERT_EQ(d_eps_close(), 0);
    const std::string f = readFile("picture.eps");
    // A turned row holds the picture's 3 pixels of height at 3 bytes each, hence 9.
    EXPECT_NE(f.find("/picstr 9 string def\n"), std::string::npos);
    EXPECT_NE(f.find("\n3 2 8\n"), std::string::npos);
    // Column 0 from the top row down, then column 1; the white pixel became
    // palette entry 16 in the pixel data too.
    EXPECT_NE(f.find("colorimage\n0102031400000a00001f0000150000" "0b0000\n"), std::string::npos);
    EXPECT_EQ(px[16], 1);
    EXPECT_EQ(ghostscript("-sDEVICE=bbox picture.eps"), 0) << readFile("gs.log");
    TgDspPixelData = {0, 0, nullptr};
}

// Nothing sets this back to zero, so the expected count of 1 relies on a single plot per run of
// the program.
int drawCalls = 0;

// A red line, a blue line and a green square outline.
int drawDrawing(int)
{
    ++drawCalls;
    _Dline3 red{{0, {255, 0, 0}, 0, 1}, {-60, 40, 0}, {-20, 40, 0}};
    _Dline3 blue{{0, {0, 0, 255}, 0, 1}, {20, -40, 0}, {60, -40, 0}};
    EXPECT_EQ(drLine3(0, &red), 0);
    EXPECT_EQ(drLine3(0, &blue), 0);
    const float square[] = {-30, -30, 0, 30, -30, 0, 30, 30, 0, -30, 30, 0, -30, -30, 0};
    _Dpline3 outline{{0, {0, 128, 0}, 1, 1}, 1, 5, {-30, -30, 0}, {30, 30, 0}, square};
    EXPECT_EQ(drPline3(0, &outline), 0);
    return 0;
}

TEST_F(EpsDevice, PlotOfADrawingRendersWhereTheViewHadIt)
{
    // The host fits the active view to the paper in millimetres, with y up
    // as PostScript has it.
    ASSERT_EQ(diPrintActiveViewSetup(210, 297), 0);
    DspView& v = view();
    // Distances from the top edge become distances from the bottom: a centre 100 mm down the sheet
    // ends up 197 mm up. The scale must change sign with it, or the drawing would be upside down.
    v.centreY = 297 - v.centreY;
    v.yScale = -v.yScale;
    // A 1 mm pen is about 2.8 pixels wide at 72 dpi, so a sample rounded to a whole pixel still
    // falls on the line.
    for (double& w : TgPlotParam.penWidths)
        w = 1.0;
    // Plotted as a repaint is drawn: the host's draw callback, called by
    // the draw driver with the plot device selected.
    diSetAppFuncPtr(0, reinterpret_cast<DispAppFunc>(reinterpret_cast<void (*)()>(drawDrawing)), 0, nullptr);
    ASSERT_EQ(d_eps_open("drawing.eps", &TgPlotParam), 0);
    ASSERT_EQ(diSetDspDev(DISP_DEV_EPS), 0);
    diDrawEachVu(0, 1);
    diSetDspDev(DISP_DEV_SCREEN);
    ASSERT_EQ(d_eps_close(), 0);
    EXPECT_EQ(drawCalls, 1);

    ASSERT_EQ(ghostscript("-sDEVICE=bbox drawing.eps"), 0) << readFile("gs.log");
    // At 72 dpi a pixel is one point, so the picture has the size of the bounding box.
    ASSERT_EQ(ghostscript("-sDEVICE=ppmraw -r72 -g595x842 -sOutputFile=drawing.ppm drawing.eps"), 0)
        << readFile("gs.log");
    const Image img = readPpm("drawing.ppm");
    ASSERT_EQ(img.width, 595);
    ASSERT_EQ(img.height, 842);
    // Where the view puts a model point, in pixels of the 72 dpi page (rows
    // from the top).
    auto pixelOf = [&](double x, double y) {
        // The sheet's middle, 105 by 148.5 mm, becomes pixel (297, 421); y is taken from the
        // height because rows run downwards.
        const double mmX = v.centreX + x * v.xScale, mmY = v.centreY - y * v.yScale;
        return std::pair<int, int>{int(mmX * 72 / 25.4), int(img.height - mmY * 72 / 25.4)};
    };
    auto isColour = [&](std::pair<int, int> p, int r, int g, int b) {
        const unsigned char* c = img.at(p.first, p.second);
        return std::abs(c[0] - r) < 60 && std::abs(c[1] - g) < 60 && std::abs(c[2] - b) < 60;
    };
    // Samples are the midpoints of the red and blue lines and of the square's upper side.
    EXPECT_TRUE(isColour(pixelOf(-40, 40), 255, 0, 0));
    EXPECT_TRUE(isColour(pixelOf(40, -40), 0, 0, 255));
    EXPECT_TRUE(isColour(pixelOf(0, 30), 0, 128, 0));
    // Not mirrored: the other side of the page is blank there.
    EXPECT_TRUE(isColour(pixelOf(-40, -40), 255, 255, 255));
    EXPECT_TRUE(isColour(pixelOf(40, 40), 255, 255, 255));
}

}  // namespace
