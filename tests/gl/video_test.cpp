// Video-card inquiry and the OpenGL report on this machine.

#include <morvel/core.h>
#include <morvel/disp/callbacks.h>
#include <morvel/disp/gldev.h>
#include <morvel/disp/startup.h>

#include "gl/gl_test.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Checks what the display library says about the graphics card it runs on: the report written to a
// file, the printed report, the identification strings and the inquiry that fills lists. The
// fixture starts the library on the device context of the GL fixture and stops it before that
// fixture's own teardown. The print callback receives only the text, so printed lines collect in a
// global vector, which the printing test empties first. Several expected strings name Mesa and its
// llvmpipe renderer, so another driver fails these tests.
std::vector<std::string> gPrinted;
void recordLine(const char* text) { gPrinted.emplace_back(text); }

class GlReport : public morvel::test::GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        // The report goes to the temporary folder: this test's own.
        tmp_ = fs::current_path() / "tmp";
        fs::create_directory(tmp_);
        // The last argument replaces a TMPDIR that is already set. It comes before TqDispInit, so
        // start-up and report both see the test's folder.
        setenv("TMPDIR", tmp_.c_str(), 1);
        ASSERT_EQ(TqDispInit(0, &dc_), 0);
    }
    void TearDown() override
    {
        TqDispExit();
        GlTest::TearDown();
    }
    fs::path tmp_;
};

TEST_F(GlReport, FileHasASafeNameAndListsTheRenderer)
{
    ASSERT_EQ(diInqOpenGL2File(), 0);
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(tmp_))
        files.push_back(e.path());
    // The folder must start out empty: create_directory accepts an existing one without clearing
    // it, and a leftover file would fail here.
    ASSERT_EQ(files.size(), 1u);
    const std::string name = files[0].filename().string();
    // A search back from position 0 can only match at the start, which makes this a prefix test.
    EXPECT_EQ(name.rfind("inqopengl_", 0), 0u) << name;
    EXPECT_EQ(name.substr(name.size() - 4), ".txt");
    // "llvmpipe (LLVM 15.0.6, 256 bits)" arrives with blanks, parentheses and a comma.
    EXPECT_EQ(name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-"),
              std::string::npos)
        << name;

    std::ifstream in(files[0]);
    std::stringstream text;
    text << in.rdbuf();
    const std::string report = text.str();
    EXPECT_NE(report.find("Display environment:\nAdapter type: llvmpipe"), std::string::npos) << report;
    // The leading line end pins the text to the start of a line.
    EXPECT_NE(report.find("\nRenderer: llvmpipe (LLVM"), std::string::npos);
    EXPECT_NE(report.find("\nVendor: Mesa/X.org\n"), std::string::npos);
    EXPECT_NE(report.find("\nPixel format: "), std::string::npos);
    EXPECT_NE(report.find("OpenGL extensions:\n"), std::string::npos);
    EXPECT_NE(report.find("\nGL_ARB_texture_border_clamp\n"), std::string::npos);
    EXPECT_EQ(report.substr(report.size() - 5), "####\n");

    // Written again, the file is replaced, not appended to.
    ASSERT_EQ(diInqOpenGL2File(), 0);
    EXPECT_EQ(fs::file_size(files[0]), report.size());
}

TEST_F(GlReport, PrintedReportIsSortedAndWithoutLineEnds)
{
    gPrinted.clear();
    TgDspPtrs.printLine = recordLine;
    diInqOpenGL();
    ASSERT_FALSE(gPrinted.empty());
    // Gives the index of the first line equal to the text, or -1. Whole lines are compared, so one
    // with a trailing line end is not found.
    auto at = [](const std::string& line) {
        for (size_t i = 0; i < gPrinted.size(); ++i)
            if (gPrinted[i] == line)
                return static_cast<long>(i);
        return -1L;
    };
    EXPECT_GE(at("Vendor: Mesa/X.org"), 0);
    EXPECT_GE(at("Double buffer: No"), 0);  // a pbuffer
    EXPECT_GE(at("Depth bits: 24"), 0);
    EXPECT_EQ(gPrinted.back(), "####");
    EXPECT_EQ(at("OpenGL extensions:\n"), -1);  // the file's header only
    // A missing stencil line gives -1 + 1 = 0, which the assertion below stops on.
    const long first = at("Stencil bits: 8") + 1;
    ASSERT_GT(first, 0);
    // The bound leaves out the closing "####", which sorts before letters and would break the
    // order.
    for (size_t i = first + 1; i + 1 < gPrinted.size(); ++i)
        EXPECT_LE(gPrinted[i - 1], gPrinted[i]);
    for (const std::string& line : gPrinted)
        EXPECT_EQ(line.find('\n'), line.empty() ? std::string::npos : line.find('\n'));
}

TEST_F(GlReport, GfxDeviceGivesTheIdentification)
{
    const char *vendor = nullptr, *renderer = nullptr, *version = nullptr, *ext = nullptr, *cls = nullptr;
    // Starts at -1, so the 0 expected below must come from the call.
    int reserved = -1;
    diInqGfxDevice(&vendor, &renderer, &version, &ext, &cls, &reserved);
    EXPECT_STREQ(vendor, "Mesa/X.org");
    EXPECT_EQ(renderer, TgGLRenderer);
    EXPECT_EQ(ext, TgGLExtensions);
    EXPECT_STREQ(cls, "full hardware");
    EXPECT_EQ(reserved, 0);
    EXPECT_EQ(diInqVideoCardRamUsage(), 0);  // neither ATI nor NVIDIA
}

TEST_F(GlReport, VideoCardFillsListsAndRefusesWrongOnes)
{
    TsTqList *names = nullptr, *dates = nullptr, *versions = nullptr;
    TsTqList *memory = nullptr, *bits = nullptr, *hor = nullptr, *ver = nullptr;
    // The first argument is the element size: 256 bytes for texts, as in the name buffer below,
    // and 4 for integers.
    ASSERT_EQ(TqListMk(256, 0, &names), 0);
    TqListMk(256, 0, &dates);
    TqListMk(256, 0, &versions);
    TqListMk(4, 0, &memory);
    TqListMk(4, 0, &bits);
    TqListMk(4, 0, &hor);
    TqListMk(4, 0, &ver);

    ASSERT_EQ(diInqVideoCard(names, dates, versions, memory, bits, hor, ver), 0);
    ASSERT_GE(names->count, 1);
    char name[256] = {};
    TqListGet(names, 0, name);
    EXPECT_GT(std::strlen(name), 0u);

    // Texts in an int list would be written past each element.
    EXPECT_EQ(diInqVideoCard(memory, dates, versions, memory, bits, hor, ver), 1);
    EXPECT_EQ(diInqVideoCard(names, dates, versions, names, bits, hor, ver), 1);
    EXPECT_EQ(diInqVideoCard(nullptr, dates, versions, memory, bits, hor, ver), 1);

    // The loop variable is a copy: names and the others keep their old addresses and must not be
    // used afterwards.
    for (TsTqList* l : {names, dates, versions, memory, bits, hor, ver})
        TqListDel(&l);
}

}  // namespace
