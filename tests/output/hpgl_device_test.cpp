/*
 * Checks, through the text left on disk, a plot device that turns drawing calls into HP-GL or
 * HP-GL/2, as TgPlotParam.outputKind asks. A test fills the global plot parameters and palette,
 * opens a file with d_hpgl_open, draws through pub().devTable while the device is current, closes,
 * and compares what was written with an exact string. Coordinates are millimetres on the way in
 * and plotter units in the file, 40 to the millimetre. The last test has hp2xx draw a whole plot
 * and looks for ink where the view should have put it.
 */
#include <morvel/core.h>
#include <morvel/disp.h>

#include <gtest/gtest.h>

#include "support/plot_params.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "gl/library_test.h"

namespace {

std::string readFile(const std::string& path)
{
    // Binary mode keeps the escape and \x03 bytes that the comparisons look for. A file that can't
    // be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}


class HpglDevice : public morvel::test::LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        // Without this check a failed ASSERT in the base SetUp would not stop the calls below.
        if (HasFatalFailure())
            return;
        diSetVu(0);
        DspSetVu();
        TgPlotParam = morvel::test::a4PlotParams();
        TsPlotParam& s = TgPlotParam;
        s.outputKind = 2;
        // One plotter unit is 0.025 mm, so expected coordinates are the input times 40: 10 mm is
        // written as 400.000000.
        s.plotterUnit = 0.025;
        for (int i = 0; i < 33; ++i) {
            // With the alternate pens equal to the normal ones, a change of pen leaves no trace
            // unless a test sets them apart.
            s.altPenMap[i] = s.penMap[i];
            // Velocities differ from pen to pen, so "VS11,1" shows that pen 1 got its own value.
            s.penVelocities[i] = 10 + i;
        }
        // The first number is the pattern's length, 5 mm; the others are its dash and gap, written
        // by UL as 1 / 0.025 = 40 and 0.5 / 0.025 = 20.
        TqStrCpy(s.lineTypes[1], "5,1,0.5", sizeof s.lineTypes[1]);
        TsColorEnv& env = TgColorEnv;
        env.count = 3;
        env.palette[0] = {0, 0, 0};
        env.palette[1] = {255, 0, 0};
        env.palette[2] = {0, 0, 255};
        env.palette[3] = {0, 128, 0};
        env.background = {255, 255, 255};
        pub().printArcStep = 2.5f;
    }

    // What the entries wrote after the open's last command, up to the close.
    static std::string body(const std::string& file)
    {
        // The pen-up in front of SP0 belongs to the close, so it is not part of the body. The
        // search for the end runs backwards, since the close writes last.
        const std::string open = "LTPUPWSP16";
        const size_t start = file.find(open) + open.size();
        const size_t end = file.rfind("PUSP0;");
        return file.substr(start, end - start);
    }

    // The device must be selected before the table is passed on, and the screen device is selected
    // again before the caller closes the file.
    static void draw(const std::function<void(DispDevTable&)>& entries)
    {
        ASSERT_EQ(diSetDspDev(DISP_DEV_HPGL), 0);
        entries(pub().devTable);
        diSetDspDev(DISP_DEV_SCREEN);
    }

    // Runs hp2xx on a file into a PBM picture; its log in hp2xx.log.
    static int hp2xx(const std::string& file, const std::string& picture)
    {
        // The log takes both output streams and is replaced at each run, so it must be read before
        // the next one.
        const std::string cmd = "hp2xx -m pbm -d 100 -f " + picture + " " + file + " >hp2xx.log 2>&1";
        const int r = std::system(cmd.c_str());
        return WIFEXITED(r) ? WEXITSTATUS(r) : -1;
    }
};

TEST_F(HpglDevice, OpenWritesTheFrameLineTypesAndPensOfA4)
{
    ASSERT_EQ(d_hpgl_open("a4.hpgl", &TgPlotParam), 0);
    EXPECT_FLOAT_EQ(pub().printArcStep, 5.0f);
    ASSERT_EQ(d_hpgl_close(), 0);
    EXPECT_FLOAT_EQ(pub().printArcStep, 2.5f);
    // The frame is centred on the origin, give or take a unit: 4199 + 4201 = 8400 units are 210
    // mm, and 5939 + 5941 = 11880 are 297 mm. NP4 counts the three palette colours and pen 0.
    EXPECT_EQ(readFile("a4.hpgl"), "BPINRO0IP-4199,-5939,4201,5941SC;UL1,40.0000,20.0000"
                                   "NP4PC1,255,0,0VS11,1PC2,0,0,255VS12,2PC3,0,128,0VS13,3"
                                   "ST0WU0PUPA0,0LTPUPWSP16PUSP0;");

    // Plain HP-GL: no user line types, pen colours or HP-GL/2 set-up; a
    // line-type string without a comma is no fault there.
    TgPlotParam.outputKind = 1;
    TqStrCpy(TgPlotParam.lineTypes[2], "3", sizeof TgPlotParam.lineTypes[2]);
    ASSERT_EQ(d_hpgl_open("plain.hpgl", &TgPlotParam), 0);
    ASSERT_EQ(d_hpgl_close(), 0);
    EXPECT_EQ(readFile("plain.hpgl"), "INRO0IP-4199,-5939,4201,5941SC;VS11,1VS12,2VS13,3PUPA0,0LTPUPWSP16PUSP0;");

    // Another kind keeps plain HP-GL; HP-GL/2 refuses the string.
    TgPlotParam.outputKind = 7;
    ASSERT_EQ(d_hpgl_open("kept.hpgl", &TgPlotParam), 0);
    ASSERT_EQ(d_hpgl_close(), 0);
    EXPECT_EQ(readFile("kept.hpgl"), readFile("plain.hpgl"));
    TgPlotParam.outputKind = 2;
    EXPECT_EQ(d_hpgl_open("bad.hpgl", &TgPlotParam), 1);
    EXPECT_FLOAT_EQ(pub().printArcStep, 2.5f);
    // A refused open leaves no file behind for the close, which therefore returns 1.
    EXPECT_EQ(d_hpgl_close(), 1);
}

TEST_F(HpglDevice, MonochromePensAllTakeTheColourOfPenMapEntry15)
{
    TgPlotParam.monochrome = 1;
    // Entry 15 leads to palette entry 2, so the three pens are given blue, while their velocities
    // stay their own.
    TgPlotParam.penMap[15] = 2;
    ASSERT_EQ(d_hpgl_open("mono.hpgl", &TgPlotParam), 0);
    draw([](DispDevTable& t) {
        const DwireAt red{0, {255, 0, 0}, 0, 1};
        EXPECT_EQ(t.setAttributes(&red), 0);
    });
    ASSERT_EQ(d_hpgl_close(), 0);
    const std::string f = readFile("mono.hpgl");
    EXPECT_NE(f.find("PC1,0,0,255VS11,1PC2,0,0,255VS12,2PC3,0,0,255VS13,3"), std::string::npos);
    // Red is drawn with pen map entry 15's pen.
    EXPECT_EQ(body(f), "LTPUPW0.350000SP2");
}

TEST_F(HpglDevice, AttributesWriteLineTypeWidthAndPenWhenTheyChange)
{
    TsPlotParam& s = TgPlotParam;
    s.penMap[1] = 5;  // red lines
    s.penMap[3] = 3;  // green faces
    ASSERT_EQ(d_hpgl_open("attrs.hpgl", &s), 0);
    draw([](DispDevTable& t) {
        // The channels differ from palette entry 1 by 3, 3 and 1, close enough to count as that
        // entry, so pen map entry 1 supplies pen 5.
        const DwireAt red{0, {252, 3, 1}, 1, 2};
        DshadeAt green{};
        green.frontColor = {0, 128, 0};
        const float a[2] = {0, 0}, b[2] = {10, 0};
        EXPECT_EQ(t.setAttributes(&red), 0);
        EXPECT_EQ(t.setAttributes(&red), 0);
        EXPECT_EQ(t.line(a, b), 0);
        EXPECT_EQ(t.line(a, b), 0);
        EXPECT_EQ(t.setFaceAttributes(&green), 0);
        EXPECT_EQ(t.setAttributes(&red), 0);
    });
    ASSERT_EQ(d_hpgl_close(), 0);
    // The colour within 5 of palette entry 1 is entry 1; line type 1 is 200
    // units of the frame's diagonal; the line after a line shares its pen-up.
    EXPECT_EQ(body(readFile("attrs.hpgl")),
              "LTLT1,1.375PUPW0.350000SP5"
              "PU0.000000,0.000000PD400.000000,0.000000PU0.000000,0.000000PD400.000000,0.000000PU"
              "SP3SP5");

    // A sign switch turns the line type negative; a colour near no palette
    // entry is pen 15's, one near the background pen 16's.
    s.lineTypeSign = 1;
    s.penMap[15] = 7;
    s.penMap[16] = 8;
    ASSERT_EQ(d_hpgl_open("sign.hpgl", &s), 0);
    draw([](DispDevTable& t) {
        // Grey 100 is far from every palette entry and takes pen 7. The second colour is off white
        // by 4, 0 and 5, still near enough for the background's pen 8; its style 0 is written as a
        // bare LT.
        const DwireAt odd{0, {100, 100, 100}, 1, 2}, paper{0, {251, 255, 250}, 0, 2};
        t.setAttributes(&odd);
        t.setAttributes(&paper);
    });
    ASSERT_EQ(d_hpgl_close(), 0);
    EXPECT_EQ(body(readFile("sign.hpgl")), "LTLT-1,1.375PUPW0.350000SP7LTSP8");
}

TEST_F(HpglDevice, PenThatDrewItsShareGivesWayToTheAlternatePen)
{
    TgPlotParam.penChangeLength = 5;  // (40 x 5) squared plotter units
    TgPlotParam.altPenMap[1] = 9;
    ASSERT_EQ(d_hpgl_open("alt.hpgl", &TgPlotParam), 0);
    draw([](DispDevTable& t) {
        const DwireAt red{0, {255, 0, 0}, 0, 1};
        // At 10 mm the line is 400 units long, past the limit of 200. The pen isn't changed in
        // mid-line: the next setAttributes does it, though the attributes are the same, and writes
        // SP9.
        const float a[2] = {0, 0}, b[2] = {10, 0};
        t.setAttributes(&red);
        t.line(a, b);
        t.setAttributes(&red);
    });
    ASSERT_EQ(d_hpgl_close(), 0);
    EXPECT_EQ(body(readFile("alt.hpgl")), "LTPUPW0.350000SP1PU0.000000,0.000000PD400.000000,0.000000PUSP9");
}

struct EntryCase {
    const char* name;
    bool clip;
    // Runs between the open and the close with the plot device current; what it writes must equal
    // body exactly, and an empty body means nothing at all.
    std::function<void(DispDevTable&)> draw;
    const char* body;
};

TEST_F(HpglDevice, DrawingEntriesWriteTheirCommands)
{
    TgPlotArea = {0, 100, 0, 100};
    const EntryCase cases[] = {
        {"polyline whose middle leaves the area", true,
         [](DispDevTable& t) {
             // The pen goes down to the border at y = 100, written as 4000, and stays up while the
             // path is outside. It comes back in at x = 60, so the second run starts at 2400,4000.
             const float xy[] = {10, 50, 50, 50, 50, 150, 60, 150, 60, 50, 90, 50};
             EXPECT_EQ(t.polyline(6, xy), 0);
         },
         "PU400.000000,2000.000000PD2000.000000,2000.000000,2000.000000,4000.000000"
         "PU2400.000000,4000.000000PD2400.000000,2000.000000,3600.000000,2000.000000PU"},
        {"facet wholly outside", true,
         [](DispDevTable& t) {
             // The default view puts x = 500 at 200 + 2 * 500 = 1200, far outside. A facet that is
             // clipped away still counts as a success.
             const float facet[18] = {500, 500, 0, 0, 0, 1, 510, 500, 0, 0, 0, 1, 500, 510, 0, 0, 0, 1};
             EXPECT_EQ(t.facets(1, facet), 0);
         },
         ""},
        {"polygon wholly outside", true,
         [](DispDevTable& t) {
             const int counts[] = {3};
             const float xy[] = {200, 200, 300, 200, 300, 300};
             EXPECT_EQ(t.polygon(1, counts, 3, xy), 0);
         },
         ""},
        {"points inside and out", true,
         [](DispDevTable& t) {
             // A point is a pen-down at the place the pen already is; the one at x = 150 is
             // dropped without an error.
             const float xy[] = {1, 2, 150, 2};
             EXPECT_EQ(t.points(2, xy), 0);
         },
         "PU40.000000,80.000000PD40.000000,80.000000PU"},
        {"two loops, the second begun with the pen up", false,
         [](DispDevTable& t) {
             // PM0 starts the polygon, PM1 ends its first loop and PM2 the whole; FP then fills it
             // and EP draws its edge. The loops return to their first point in the file although
             // the input doesn't repeat it. Lifting the pen before 80,80 keeps a line from joining
             // the two.
             const int counts[] = {3, 3};
             const float xy[] = {0, 0, 10, 0, 10, 10, 2, 2, 4, 2, 2, 4};
             EXPECT_EQ(t.polygon(2, counts, 6, xy), 0);
         },
         "PU0.000000,0.000000PM0PD0.000000,0.000000,400.000000,0.000000,400.000000,400.000000,0.000000,0.000000"
         "PM1PU80.000000,80.000000PD160.000000,80.000000,80.000000,160.000000,80.000000,80.000000PM2FPEPPU"},
        {"hierarchical polylines whose root has no children", false,
         [](DispDevTable& t) {
             // The root's 1.0 is above the tolerance of 0.1, but with no children to go down to it
             // is drawn as it stands. The second polyline needs no PU in front because the first
             // ended with one.
             const DspHierNode nodes[] = {{1.0f, -1, 0, 1}};
             const float points[] = {0, 0, 0, 0, 10, 0, 0, 0};
             EXPECT_EQ(t.hierPline3(0.1, 2, nullptr, nullptr, nodes, points), 0);
             EXPECT_EQ(t.hierPline3(0.1, 2, nullptr, nullptr, nodes, points), 0);
         },
         // The default view: one unit is two device units, the origin at 200, 200.
         "PU8000.000000,8000.000000PD8800.000000,8000.000000PU"
         "8000.000000,8000.000000PD8800.000000,8000.000000PU"},
        {"clipped hierarchical polyline leaving the area", true,
         [](DispDevTable& t) {
             // Device x = 200 + 2x, y = 200 - 2y: from (20, 50) by (80, 50) to (140, 50).
             const DspHierNode nodes[] = {{1.0f, 1, 0, 2}, {0.5f, -1, 0, 1}, {0.5f, -1, 1, 2}};
             // The children are drawn in order and share the point at x = 80, so the pen stays
             // down between them. The second is cut at x = 100, written as 4000.
             const float points[] = {-90, 75, 0, 0, -60, 75, 0, 0, -30, 75, 0, 0};
             EXPECT_EQ(t.hierPline3(0.1, 2, nullptr, nullptr, nodes, points), 0);
         },
         "PU800.000000,2000.000000PD3200.000000,2000.000000,4000.000000,2000.000000PU"},
        {"text on an upright sheet", false,
         [](DispDevTable& t) {
             // The \x03 byte ends the label; without it the plotter would take the commands after
             // it as text.
             const float p[2] = {10, 20};
             EXPECT_EQ(t.text(p, "A1"), 0);
         },
         "PU400.000000,800.000000DI0,1SD3,12,4,6LO13LBA1\x03"},
    };
    for (const EntryCase& c : cases) {
        // The switch is set before the open of the case, and the file is written anew, so no case
        // sees another's output.
        TgPlotParam.marginSwitch2 = c.clip ? 1 : 0;
        ASSERT_EQ(d_hpgl_open("entries.hpgl", &TgPlotParam), 0) << c.name;
        draw(c.draw);
        ASSERT_EQ(d_hpgl_close(), 0) << c.name;
        EXPECT_EQ(body(readFile("entries.hpgl")), c.body) << c.name;
    }

    TgPlotParam.marginSwitch2 = 0;
    // With the sheet wider than it is high, the text direction turns from 0,1 to -1,0.
    TgPlotParam.paperWidth = 297;
    TgPlotParam.paperHeight = 210;
    ASSERT_EQ(d_hpgl_open("landscape.hpgl", &TgPlotParam), 0);
    draw([](DispDevTable& t) {
        const float p[2] = {1, 1};
        t.text(p, "x");
    });
    ASSERT_EQ(d_hpgl_close(), 0);
    EXPECT_NE(readFile("landscape.hpgl").find("DI-1,0SD3"), std::string::npos);
}

TEST_F(HpglDevice, StartAndEndStringsOfTheFullSettingSize)
{
    // 250 characters, far past the 80 an older buffer held.
    std::string start = "ESC%-12345X";
    while (start.size() < 250)
        start += 'a';
    TsPlotParam& s = TgPlotParam;
    s.startStringOn = 1;
    TqStrCpy(s.startString, start.c_str(), sizeof s.startString);
    s.endStringOn = 1;
    // The three letters "esc" shrink to one byte, so 252 characters are written as 250, the length
    // compared below.
    std::string end(252, 'z');
    end.replace(0, 3, "esc");
    TqStrCpy(s.endString, end.c_str(), sizeof s.endString);
    ASSERT_EQ(d_hpgl_open("strings.hpgl", &s), 0);
    ASSERT_EQ(d_hpgl_close(), 0);
    const std::string f = readFile("strings.hpgl");
    // The first 11 characters become the escape byte and "%-12345X"; the rest follows unchanged,
    // and BPIN comes straight after with no newline.
    EXPECT_EQ(f.rfind("\x1b%-12345X" + start.substr(11) + "BPIN", 0), 0u);
    EXPECT_EQ(f.substr(f.size() - 250), "\x1b" + end.substr(3));
}

TEST_F(HpglDevice, FailedWriteClosesTheFileAndPutsTheArcStepBack)
{
    ASSERT_EQ(d_hpgl_open("/dev/full", &TgPlotParam), 0);  // still buffered
    int failedAt = -1;
    draw([&](DispDevTable& t) {
        const float p[2] = {1, 1}, q[2] = {2, 2};
        // The loop stops at the first line that reports an error, which comes once the buffer has
        // to be written out. From then on the device has no file and its entries return 1.
        for (int i = 0; i < 10000 && failedAt < 0; ++i)
            if (t.line(p, q) != 0)
                failedAt = i;
        ASSERT_GE(failedAt, 0);
        EXPECT_FLOAT_EQ(pub().printArcStep, 2.5f);
        const DwireAt at{0, {255, 0, 0}, 0, 1};
        EXPECT_EQ(t.setAttributes(&at), 1);
        EXPECT_EQ(t.polyline(2, p), 1);
        EXPECT_EQ(t.text(p, "x"), 1);
    });
    EXPECT_EQ(d_hpgl_close(), 1);
    EXPECT_FLOAT_EQ(pub().printArcStep, 2.5f);
    EXPECT_EQ(d_hpgl_open("no/such/folder/x.hpgl", &TgPlotParam), 1);
    EXPECT_FLOAT_EQ(pub().printArcStep, 2.5f);
}

TEST_F(HpglDevice, Hp2xxDrawsThePlotWhereTheViewHadIt)
{
    // The host fits the active view to the paper in millimetres, y up.
    ASSERT_EQ(diPrintActiveViewSetup(210, 297), 0);
    DspView& v = *pub().curView;
    // Turns the view from y down to y up: a centre 100 mm from the top is 197 mm from the bottom,
    // and the scale's sign has to follow.
    v.centreY = 297 - v.centreY;
    v.yScale = -v.yScale;
    // A palette of sixteen, so that pen 16 of the open's "SP16" exists.
    TgColorEnv.count = 16;
    // These greys, 40 to 160, are far from the red, green and blue drawn below, so they can't take
    // over a line's pen.
    for (int i = 4; i <= 16; ++i)
        TgColorEnv.palette[i] = {uint8_t(i * 10), uint8_t(i * 10), uint8_t(i * 10)};
    ASSERT_EQ(d_hpgl_open("drawing.hpgl", &TgPlotParam), 0);
    ASSERT_EQ(diSetDspDev(DISP_DEV_HPGL), 0);
    // The sheet's corners, so that the picture spans the paper.
    const float corners[] = {0, 0, 210, 0, 210, 297, 0, 297, 0, 0};
    // Table entries such as polyline take sheet millimetres directly, while drLine3, drPline3 and
    // the facets go through the view.
    EXPECT_EQ(pub().devTable.polyline(5, corners), 0);
    _Dline3 red{{0, {255, 0, 0}, 0, 1}, {-60, 40, 0}, {-20, 40, 0}};
    _Dline3 blue{{0, {0, 0, 255}, 1, 1}, {20, -40, 0}, {60, -40, 0}};
    EXPECT_EQ(drLine3(0, &red), 0);
    EXPECT_EQ(drLine3(0, &blue), 0);
    const float square[] = {-30, -30, 0, 30, -30, 0, 30, 30, 0, -30, 30, 0, -30, -30, 0};
    _Dpline3 outline{{0, {0, 128, 0}, 0, 1}, 1, 5, {-30, -30, 0}, {30, 30, 0}, square};
    EXPECT_EQ(drPline3(0, &outline), 0);
    const float label[2] = {20, 20};
    EXPECT_EQ(pub().devTable.text(label, "PLOT"), 0);
    // A filled polygon of two loops and a facet, in the lower left corner of
    // the sheet, away from the lines.
    const int counts[] = {4, 3};
    const float loops[] = {10, 30, 40, 30, 40, 60, 10, 30, 20, 40, 30, 40, 20, 50};
    EXPECT_EQ(pub().devTable.polygon(2, counts, 7, loops), 0);
    // The facet's corners at 15 and 35 mm of the sheet.
    auto modelX = [&](double mm) { return float((mm - v.centreX) / v.xScale); };
    // Undoes the view's mapping, mm = centre - y * scale, so that facet corners chosen on the
    // sheet can be passed as model points.
    auto modelY = [&](double mm) { return float((v.centreY - mm) / v.yScale); };
    const float facet[18] = {modelX(15), modelY(15), 0, 0, 0, 1, modelX(35), modelY(15), 0, 0, 0, 1,
                             modelX(15), modelY(35), 0, 0, 0, 1};
    EXPECT_EQ(pub().devTable.facets(1, facet), 0);
    diSetDspDev(DISP_DEV_SCREEN);
    ASSERT_EQ(d_hpgl_close(), 0);

    const std::string f = readFile("drawing.hpgl");
    EXPECT_NE(f.find("SP2"), std::string::npos);
    ASSERT_EQ(hp2xx("drawing.hpgl", "drawing.ppm"), 0) << readFile("hp2xx.log");
    const std::string log = readFile("hp2xx.log");
    EXPECT_NE(log.find("Unexpected event(s):  0"), std::string::npos) << log;
    // hp2xx ignores only the sort command.
    EXPECT_NE(log.find("HPGL command(s) ignored: 1"), std::string::npos) << log;

    // hp2xx writes a colour picture (P6): any pixel not white is ink.
    std::ifstream in("drawing.ppm", std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maxValue = 0;
    in >> magic >> width >> height >> maxValue;
    // Skips the one whitespace byte between header and pixels, which the formatted reads leave
    // behind.
    in.get();
    ASSERT_EQ(magic, "P6");
    ASSERT_GT(width, 100);
    std::vector<unsigned char> rgb(size_t(width) * height * 3);
    in.read(reinterpret_cast<char*>(rgb.data()), std::streamsize(rgb.size()));
    auto black = [&](int x, int y) {
        const unsigned char* c = &rgb[(size_t(y) * width + x) * 3];
        return c[0] < 200 || c[1] < 200 || c[2] < 200;
    };
    // Any black pixel within two of a point, the picture spanning the paper.
    auto inked = [&](double x, double y) {
        const double mmX = v.centreX + x * v.xScale, mmY = v.centreY - y * v.yScale;
        // Millimetres are scaled to the last column and row: in a picture 827 wide, 105 mm is
        // column 413. Rows run from the top, hence 1 - mmY / 297.
        const int px = int(mmX / 210 * (width - 1)), py = int((1 - mmY / 297) * (height - 1));
        // Two pixels at 100 dpi are about half a millimetre, room for rounding in the plotter
        // units and the picture. Places off the picture are skipped.
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (px + dx >= 0 && px + dx < width && py + dy >= 0 && py + dy < height && black(px + dx, py + dy))
                    return true;
        return false;
    };
    // The points are the middles of the two lines and of the outline's upper and right sides.
    EXPECT_TRUE(inked(-40, 40));
    EXPECT_TRUE(inked(40, -40));
    EXPECT_TRUE(inked(0, 30));
    EXPECT_TRUE(inked(30, 0));
    // The facet's lower edge.
    EXPECT_TRUE(inked((25 - v.centreX) / v.xScale, (v.centreY - 15) / v.yScale));
    // Not mirrored: the other side is blank.
    EXPECT_FALSE(inked(-40, -40));
    EXPECT_FALSE(inked(40, 40));
    // The outline is a polyline, so its middle must stay blank.
    EXPECT_FALSE(inked(0, 0));
}

}  // namespace
