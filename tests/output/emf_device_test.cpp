/*
 * Checks the metafile device from opening to playback. A test opens a recording with d_emf_open,
 * calls entries of the device table while the EMF device is selected, and ends the recording with
 * d_emf_close. The result is then read back by the small record parser here, by PlEmfReadHeader,
 * by outside tools, or as pixels of a played bitmap. The plot parameters, palette and printer
 * configuration are global: SetUp fills them before each test, and a test changes them before it
 * opens its file, because the recording depends on them.
 */
#include <morvel/core.h>
#include <morvel/disp.h>

#include <gtest/gtest.h>

#include "support/plot_params.h"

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

// A file that cannot be opened gives an empty string, so its absence shows as a failed comparison.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool exists(const std::string& path)
{
    return std::ifstream(path).good();
}

// Both output streams go to tool.log, which each call overwrites, so a test has to read it before
// the next run. A command ended by a signal gives -1, and a tool that is not installed gives the
// shell's 127.
int run(const std::string& cmd)
{
    const int r = std::system((cmd + " >tool.log 2>&1").c_str());
    return WIFEXITED(r) ? WEXITSTATUS(r) : -1;
}

// The records of a metafile as their type and 32-bit words (after the
// type and size), read independently of the recorder.
struct Record {
    uint32_t type;
    std::vector<uint32_t> w;
};

std::vector<Record> records(const std::string& path)
{
    const std::string f = readFile(path);
    // Builds the word from its highest byte down, so the little-endian file reads the same on any
    // host: the bytes 1B 00 00 00 give 27.
    auto word = [&](size_t at) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = v << 8 | uint8_t(f[at + size_t(i)]);
        return v;
    };
    std::vector<Record> out;
    for (size_t at = 0; at + 8 <= f.size();) {
        const uint32_t type = word(at), size = word(at + 4);
        // A size of 0 would keep the walk at the same place for ever, and one past the end would
        // read beyond the string. Either ends the walk with the records found so far.
        if (size < 8 || at + size > f.size())
            break;
        Record r{type, {}};
        for (size_t i = 8; i + 4 <= size; i += 4)
            r.w.push_back(word(at + i));
        out.push_back(r);
        at += size;
    }
    return out;
}

// Keeps the file's order, which the tests need when they match moves, lines and pens by position.
std::vector<Record> ofType(const std::vector<Record>& all, uint32_t type)
{
    std::vector<Record> out;
    for (const Record& r : all)
        if (r.type == type)
            out.push_back(r);
    return out;
}

// The record numbers of the EMF format, written out here so that the check does not lean on the
// recorder's own constants.
constexpr uint32_t kMoveTo = 27, kLineTo = 54, kExtCreatePen = 95, kSetBkColor = 25, kStrokeAndFill = 63,
                   kStrokePath = 64, kBeginPath = 59, kSetTextAlign = 22, kStretchBlt = 77, kEof = 14,
                   kHeader = 1;

// Gives each test two configured printers, an A4 plot, three palette colours and a known arc step.
class EmfDevice : public morvel::test::LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        // A fatal failure in the base set-up only returns to this point, so it has to be asked for
        // before the library is used.
        if (HasFatalFailure())
            return;
        // Points the print system at a socket that does not exist, so that a machine's own
        // printers cannot change the results.
        setenv("CUPS_SERVER", "/nonexistent/morvel-test/cups.sock", 1);
        TqConfigClearAll();
        TqConfigSet("Tq.Printer1", "Office");  // 600 dpi
        TqConfigSet("Tq.Printer2", "Coarse");
        TqConfigSet("Tq.Printer2.Resolution", "254");  // 10 pixels a millimetre
        diSetVu(0);
        DspSetVu();
        TgPlotParam = morvel::test::a4PlotParams();
        TsPlotParam& s = TgPlotParam;
        for (auto& t : s.lineTypes)
            TqStrCpy(t, "1,", sizeof t);
        TqStrCpy(s.lineTypes[1], "4,2,1", sizeof s.lineTypes[1]);
        TqStrCpy(s.defaultDevice, "Office", sizeof s.defaultDevice);
        TsColorEnv& env = TgColorEnv;
        // The colours are numbered from 1, so entry 0 is not among the three.
        env.count = 3;
        env.palette[1] = {255, 0, 0};
        env.palette[2] = {0, 0, 255};
        env.palette[3] = {0, 128, 0};
        // A recording changes this step, so the later checks for 2.5 show that it was put back.
        pub().printArcStep = 2.5f;
    }
    void TearDown() override
    {
        TqConfigClearAll();
        LibraryTest::TearDown();
    }

    // The printer name ends at the semicolon while printerNameMode is 0; the remark behind it is
    // ignored.
    static void useCoarse()
    {
        TqStrCpy(TgPlotParam.emfPrinterName, "Coarse;a remark", sizeof TgPlotParam.emfPrinterName);
    }

    static void draw(const std::function<void(DispDevTable&)>& entries)
    {
        // A failure here leaves only this function, and the test goes on. The recording stays open
        // when the device goes back to the screen, and d_emf_close still has to end it.
        ASSERT_EQ(diSetDspDev(DISP_DEV_EMF), 0);
        entries(pub().devTable);
        diSetDspDev(DISP_DEV_SCREEN);
    }

    // emf2svg reads the file without complaint.
    static void expectReadable(const std::string& path)
    {
        EXPECT_EQ(run("emf2svg-conv -i " + path + " -o " + path + ".svg"), 0) << readFile("tool.log");
        // The first letter is left out of the search so that the word is found with a capital or a
        // small one.
        EXPECT_EQ(readFile("tool.log").find("orrupt"), std::string::npos) << readFile("tool.log");
        EXPECT_NE(readFile(path + ".svg").find("<svg"), std::string::npos);
    }
};

TEST_F(EmfDevice, LineAt600DpiIsRecordedInPrinterPixels)
{
    ASSERT_EQ(d_emf_open("line.emf", &TgPlotParam), 0);
    EXPECT_FLOAT_EQ(pub().printArcStep, 5.0f);
    draw([](DispDevTable& t) {
        const float p[2] = {10, 10}, q[2] = {20, 10}, point[2] = {10, 10};
        EXPECT_EQ(t.line(p, q), 0);
        EXPECT_EQ(t.points(1, point), 0);
    });
    ASSERT_EQ(d_emf_close(), 0);
    EXPECT_FLOAT_EQ(pub().printArcStep, 2.5f);

    const std::vector<Record> all = records("line.emf");
    ASSERT_GE(all.size(), 3u);
    EXPECT_EQ(all.front().type, kHeader);
    EXPECT_EQ(all.back().type, kEof);
    const std::vector<Record> moves = ofType(all, kMoveTo), lines = ofType(all, kLineTo);
    ASSERT_EQ(moves.size(), 2u);
    ASSERT_EQ(lines.size(), 2u);
    // At 600 dpi, 10 mm are 10 / 25.4 * 600 = 236.2 pixels and 20 mm are 472.4; both are rounded
    // to whole pixels.
    EXPECT_EQ(moves[0].w, (std::vector<uint32_t>{236, 236}));
    EXPECT_EQ(lines[0].w, (std::vector<uint32_t>{472, 236}));
    // The point: a stroke from it to the pixel diagonally beside it.
    EXPECT_EQ(moves[1].w, (std::vector<uint32_t>{236, 236}));
    EXPECT_EQ(lines[1].w, (std::vector<uint32_t>{237, 237}));
    // The line and the point are each stroked as a path of their own.
    EXPECT_EQ(ofType(all, kStrokePath).size(), 2u);
    // The header: the A4 frame in hundredths of a millimetre, the bounds of
    // what was drawn, the file's size and record count.
    PlEmfHeader h;
    ASSERT_EQ(PlEmfReadHeader("line.emf", &h), 0);
    // A4 is 21000 by 29700 hundredths, but the frame fits whole printer pixels: 4961 of them are
    // 21001.6 hundredths wide, and 7016 are 29701.1 high.
    EXPECT_EQ(h.frame[2], 21002);
    EXPECT_EQ(h.frame[3], 29701);
    EXPECT_EQ(h.bounds[0], 236);
    EXPECT_EQ(h.bounds[2], 472);
    // Size and record count are known only once the last record is written, so they show that the
    // header was completed on closing.
    EXPECT_EQ(h.bytes, readFile("line.emf").size());
    EXPECT_EQ(h.records, all.size());
    expectReadable("line.emf");
    EXPECT_NE(readFile("line.emf.svg").find("M 236.0000,236.0000 L 472.0000,236.0000"), std::string::npos);

    // Played at a pixel a millimetre: the line's pixels are in place.
    ASSERT_EQ(d_emf_to_bmp("line.emf", "line.bmp", 210, 297), 0);
    ASSERT_EQ(run("gdalinfo line.bmp"), 0) << readFile("tool.log");
    EXPECT_NE(readFile("tool.log").find("Size is 210, 297"), std::string::npos) << readFile("tool.log");
    const std::string bmp = readFile("line.bmp");
    ASSERT_EQ(bmp.substr(0, 2), "BM");
    auto pixel = [&](int x, int y) {  // rows bottom-up, 24 bits, rows of 632 bytes
        // The headers take 54 bytes. A row of 210 pixels has 630 bytes and is padded to 632, the
        // next multiple of four, and the file's first row is the bottom one, 296.
        const size_t at = 54 + size_t(296 - y) * 632 + size_t(x) * 3;
        return int(uint8_t(bmp[at])) + uint8_t(bmp[at + 1]) + uint8_t(bmp[at + 2]);
    };
    // The line lies on the border of rows 9 and 10.
    auto dark = [&](int x, int y) { return pixel(x, y - 1) == 0 || pixel(x, y) == 0; };
    EXPECT_TRUE(dark(15, 10));
    EXPECT_TRUE(dark(11, 10));
    EXPECT_TRUE(dark(19, 10));
    // Four rows below the line and five columns past its end the paper is still white.
    EXPECT_EQ(pixel(15, 14), 3 * 255);
    EXPECT_EQ(pixel(25, 10), 3 * 255);
    EXPECT_EQ(d_emf_to_bmp("missing.emf", "x.bmp", 10, 10), 1);
    EXPECT_EQ(d_emf_to_bmp("line.emf", "x.bmp", 0, 10), 1);
}

TEST_F(EmfDevice, LineTypesGiveGeometricUserStyledPens)
{
    useCoarse();
    TsPlotParam& s = TgPlotParam;
    TqStrCpy(s.lineTypes[2], "4,", sizeof s.lineTypes[2]);
    TqStrCpy(s.lineTypes[3], "4,3", sizeof s.lineTypes[3]);
    TqStrCpy(s.lineTypes[4], "4,0.01,2", sizeof s.lineTypes[4]);
    ASSERT_EQ(d_emf_open("dashes.emf", &s), 0);
    draw([](DispDevTable& t) {
        // Style 4 comes twice in a row to show that an unchanged attribute records nothing new.
        for (uint8_t style : {1, 2, 3, 4, 4, 0}) {
            const DwireAt at{0, {250, 10, 10}, style, 1};
            EXPECT_EQ(t.setAttributes(&at), 0);
        }
        const float p[2] = {10, 10}, q[2] = {90, 10};
        EXPECT_EQ(t.line(p, q), 0);
    });
    ASSERT_EQ(d_emf_close(), 0);
    const std::vector<Record> pens = ofType(records("dashes.emf"), kExtCreatePen);
    // The second style 4 made no pen.
    ASSERT_EQ(pens.size(), 5u);
    // Pen fields: index, four bitmap words, style, width, brush style,
    // colour, hatch, dash count, dashes.
    auto dashes = [](const Record& r) { return std::vector<uint32_t>(r.w.begin() + 11, r.w.end()); };
    EXPECT_EQ(pens[0].w[5], 0x10007u);   // geometric, user style
    EXPECT_EQ(pens[0].w[6], 4u);         // 0.35 mm at 10 pixels a millimetre
    // The colour 250, 10, 10 is not in the palette. Pure red is the nearest entry, and the record
    // keeps red in the lowest byte.
    EXPECT_EQ(pens[0].w[8], 0x0000FFu);  // palette entry 1, red
    // The string 4,2,1 asks for 2 mm drawn and 1 mm left out, at 10 pixels a millimetre.
    EXPECT_EQ(dashes(pens[0]), (std::vector<uint32_t>{20, 10}));
    // With no lengths after the comma the dash is 100 pixels long and the gap is 0.
    EXPECT_EQ(dashes(pens[1]), (std::vector<uint32_t>{100, 0}));
    // A single length of 3 mm is the dash, and the missing gap is 0.
    EXPECT_EQ(dashes(pens[2]), (std::vector<uint32_t>{30, 0}));
    // 0.01 mm would be a tenth of a pixel, and the dash is raised to 1.
    EXPECT_EQ(dashes(pens[3]), (std::vector<uint32_t>{1, 20}));
    EXPECT_EQ(pens[4].w[5], 0x10000u);   // style 0: geometric, solid
    EXPECT_TRUE(dashes(pens[4]).empty());
    expectReadable("dashes.emf");

    // Style 0's string is still read when the style changes: without a ','
    // it ends the recording.
    TqStrCpy(s.lineTypes[0], "5", sizeof s.lineTypes[0]);
    ASSERT_EQ(d_emf_open("nocomma.emf", &s), 0);
    draw([](DispDevTable& t) {
        const DwireAt at{0, {0, 0, 255}, 0, 1};
        EXPECT_EQ(t.setAttributes(&at), 1);
        const float p[2] = {1, 1};
        EXPECT_EQ(t.line(p, p), 1);
    });
    // The failed attribute has already ended the recording and put the arc step back, so the close
    // finds nothing open and gives 1. The file is still complete enough to be read.
    EXPECT_FLOAT_EQ(pub().printArcStep, 2.5f);
    EXPECT_EQ(d_emf_close(), 1);
    expectReadable("nocomma.emf");
}

TEST_F(EmfDevice, MonochromeGreyAndNearestPaletteColour)
{
    useCoarse();
    TgPlotParam.monochrome = 1;
    TgColorEnv.palette[2] = {255, 0, 0};  // as near as entry 1: the lower wins
    ASSERT_EQ(d_emf_open("grey.emf", &TgPlotParam), 0);
    draw([](DispDevTable& t) {
        const DwireAt at{0, {250, 10, 10}, 0, 1};
        EXPECT_EQ(t.setAttributes(&at), 0);
        DshadeAt face{};
        face.frontColor = {0, 128, 0};
        EXPECT_EQ(t.setFaceAttributes(&face), 0);
        // The face pen replaced the wire pen: the wire's is made again.
        EXPECT_EQ(t.setAttributes(&at), 0);
    });
    ASSERT_EQ(d_emf_close(), 0);
    const std::vector<Record> all = records("grey.emf");
    const std::vector<Record> pens = ofType(all, kExtCreatePen);
    // All three pens have the same grey, so only their number shows that the wire pen was made
    // anew after the face pen.
    ASSERT_EQ(pens.size(), 3u);
    EXPECT_EQ(pens[0].w[8], 0x4C4C4Cu);  // grey 76
    EXPECT_EQ(pens[1].w[8], 0x4C4C4Cu);  // green 128 x 0.6, truncated: grey 76 as well
    EXPECT_EQ(pens[2].w[8], 0x4C4C4Cu);
    EXPECT_EQ(ofType(all, kSetBkColor).front().w[0], 0x4C4C4Cu);
    // The 9s make sure that a black result was really written.
    uint8_t rgb[3] = {9, 9, 9};
    EXPECT_EQ(get_emf_rgb_color(0, rgb), 0);
    EXPECT_EQ(rgb[0] + rgb[1] + rgb[2], 0);
    // Numbers on either side of the palette, 0 and 4, give black and still report success.
    EXPECT_EQ(get_emf_rgb_color(4, rgb), 0);
    EXPECT_EQ(rgb[0] + rgb[1] + rgb[2], 0);
    EXPECT_EQ(get_emf_rgb_color(3, rgb), 0);
    EXPECT_EQ(rgb[1], 128);
}

TEST_F(EmfDevice, ClippedShapesRecordNothingAndTrianglesAndTextAlign)
{
    useCoarse();
    // The area is 100 mm square, so the shapes that start at 200 lie wholly outside it.
    TgPlotArea = {0, 100, 0, 100};
    TgPlotParam.marginSwitch2 = 1;
    // The plot setting 3 is recorded as 2 in the metafile.
    TgPlotParam.textAlign = 3;
    ASSERT_EQ(d_emf_open("shapes.emf", &TgPlotParam), 0);
    draw([&](DispDevTable& t) {
        const float tri[] = {1, 1, 5, 1, 1, 5, 10, 10, 20, 10, 10, 20, 30, 30};
        // Seven points make two triangles, and the last point is left over and ignored. The two
        // points of the next call make no triangle, which is no error.
        EXPECT_EQ(t.triangles(4, 7, tri), 0);
        EXPECT_EQ(t.triangles(4, 2, tri), 0);
        const float text[2] = {50, 50};
        EXPECT_EQ(t.text(text, "Part"), 0);
        const int counts[] = {3};
        const float outside[] = {200, 200, 300, 200, 300, 300};
        // A shape that is clipped away counts as success, so only the number of paths below shows
        // that it left nothing.
        EXPECT_EQ(t.polygon(1, counts, 3, outside), 0);
        const float outsideTri[] = {200, 200, 300, 200, 300, 300};
        EXPECT_EQ(t.triangles(4, 3, outsideTri), 0);
    });
    ASSERT_EQ(d_emf_close(), 0);
    const std::vector<Record> all = records("shapes.emf");
    // The two triangles of seven points; nothing of the shapes outside.
    EXPECT_EQ(ofType(all, kBeginPath).size(), 2u);
    EXPECT_EQ(ofType(all, kStrokeAndFill).size(), 2u);
    ASSERT_EQ(ofType(all, kSetTextAlign).size(), 1u);
    EXPECT_EQ(ofType(all, kSetTextAlign)[0].w[0], 2u);  // right
    expectReadable("shapes.emf");
}

TEST_F(EmfDevice, FailedOpenMakesEveryEntryFailCleanly)
{
    // An unknown reference printer, then a metafile that cannot be made:
    // the picture file goes in both cases.
    TqStrCpy(TgPlotParam.emfPrinterName, "Nowhere;x", sizeof TgPlotParam.emfPrinterName);
    // An empty file is enough: the open removes the picture that goes with the metafile's name
    // even when it fails.
    std::fclose(std::fopen("a.emf.bmp", "w"));
    EXPECT_EQ(d_emf_open("a.emf", &TgPlotParam), 1);
    EXPECT_FALSE(exists("a.emf.bmp"));
    EXPECT_FLOAT_EQ(pub().printArcStep, 2.5f);
    // The whole name with its remark names no printer.
    useCoarse();
    TgPlotParam.printerNameMode = 1;
    EXPECT_EQ(d_emf_open("a.emf", &TgPlotParam), 1);
    TgPlotParam.printerNameMode = 0;
    // The name is cleared so that this open fails at the missing folder and not at the printer.
    TgPlotParam.emfPrinterName[0] = '\0';
    EXPECT_EQ(d_emf_open("no/such/folder/b.emf", &TgPlotParam), 1);
    EXPECT_FLOAT_EQ(pub().printArcStep, 2.5f);
    draw([](DispDevTable& t) {
        const float p[2] = {1, 1}, q[2] = {2, 2};
        const DwireAt at{0, {255, 0, 0}, 1, 1};
        DshadeAt face{};
        const int counts[] = {3};
        const float tri[] = {1, 1, 5, 1, 1, 5};
        EXPECT_EQ(t.setAttributes(&at), 1);
        EXPECT_EQ(t.setFaceAttributes(&face), 1);
        EXPECT_EQ(t.line(p, q), 1);
        EXPECT_EQ(t.points(1, p), 1);
        EXPECT_EQ(t.polyline(2, p), 1);
        EXPECT_EQ(t.triangles(4, 3, tri), 1);
        EXPECT_EQ(t.polygon(1, counts, 3, tri), 1);
        EXPECT_EQ(t.text(p, "x"), 1);
        // Even a call with nothing to draw fails, so the entry asks for an open recording first.
        EXPECT_EQ(t.facets(0, nullptr), 1);
    });
    EXPECT_EQ(d_emf_close(), 1);
    EXPECT_FLOAT_EQ(pub().printArcStep, 2.5f);
}

TEST_F(EmfDevice, FailedWriteEndsTheRecording)
{
    // This device can be opened, but writes to it fail for lack of space. The error appears only
    // when the buffered records are written out.
    ASSERT_EQ(d_emf_open("/dev/full", &TgPlotParam), 0);  // still buffered
    draw([](DispDevTable& t) {
        const float p[2] = {1, 1}, q[2] = {2, 2};
        int failedAt = -1;
        // Draws until the buffer has to be written; 10000 lines are far more than it needs, and
        // the limit keeps the test from running on if no error comes.
        for (int i = 0; i < 10000 && failedAt < 0; ++i)
            if (t.line(p, q) != 0)
                failedAt = i;
        ASSERT_GE(failedAt, 0);
        // The failed write itself ends the recording and puts the arc step back, before any close.
        EXPECT_FLOAT_EQ(pub().printArcStep, 2.5f);
        EXPECT_EQ(t.polyline(2, p), 1);
    });
    EXPECT_EQ(d_emf_close(), 1);
}

TEST_F(EmfDevice, FittedBackgroundPictureIsPlacedAndPlayed)
{
    useCoarse();
    TsPlotParam& s = TgPlotParam;
    s.bkgdPicture = 1;
    s.bkgdFit = 1;
    s.windowRect[0] = 0, s.windowRect[1] = 100, s.windowRect[2] = 0, s.windowRect[3] = 100;
    TgPlotArea = {0, 200, 0, 100};
    // A 4 x 4 picture, blue.
    std::vector<uint8_t> px(4 * 4 * 4, 0);
    // Four bytes a pixel, with blue as the third and full alpha as the fourth.
    for (size_t i = 0; i < px.size(); i += 4)
        px[i + 2] = 255, px[i + 3] = 255;
    ASSERT_EQ(diOSRPixels2Bmp(4, 4, px.data(), "pic.emf.bmp"), 0);
    ASSERT_EQ(d_emf_open("pic.emf", &s), 0);
    // The open takes the picture into the recording and deletes its file, so the blit below cannot
    // depend on it.
    EXPECT_FALSE(exists("pic.emf.bmp"));
    ASSERT_EQ(d_emf_close(), 0);
    const std::vector<Record> blits = ofType(records("pic.emf"), kStretchBlt);
    ASSERT_EQ(blits.size(), 1u);
    // Destination (after the bounds): x, y, width, height; the area is 2000
    // x 1000 pixels and the square picture 1000 wide, moved right by 500.
    EXPECT_EQ(blits[0].w[4], 500u);
    EXPECT_EQ(blits[0].w[5], 0u);
    EXPECT_EQ(blits[0].w[6], 1000u);
    EXPECT_EQ(blits[0].w[7], 1000u);
    expectReadable("pic.emf");
    ASSERT_EQ(d_emf_to_bmp("pic.emf", "pic.bmp", 210, 297), 0);
    const std::string bmp = readFile("pic.bmp");
    auto pixel = [&](int x, int y) {  // blue, green, red
        const size_t at = 54 + size_t(296 - y) * 632 + size_t(x) * 3;
        return std::vector<int>{uint8_t(bmp[at]), uint8_t(bmp[at + 1]), uint8_t(bmp[at + 2])};
    };
    // Played at a pixel a millimetre, the picture covers x 50 to 150 and y 0 to 100. The first
    // point lies inside it, the second to its left and the third below it.
    EXPECT_EQ(pixel(100, 50), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(pixel(30, 50), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(pixel(100, 120), (std::vector<int>{255, 255, 255}));
}

}  // namespace
