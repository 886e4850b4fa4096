// Image files read into image records: row order, padding, the alpha rules,
// unchanged files left alone, scaling to the texture limit only on request,
// names that are never anything but file names, and the two small services.
#include <morvel/core.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/images.h>
#include <morvel/gl.h>

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "output/raster_internal.h"

#include <cstdio>
#include <dirent.h>
#include <set>
#include <sys/stat.h>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "support/errlog.h"
#include "support/full_disk.h"
#include "support/gl/gl_test.h"
#include "support/image_files.h"

namespace {

using morvel::test::hostilePng;
using morvel::test::quadrants;
using morvel::test::writeImageFile;

// Top left red, top right green, bottom left blue, bottom right white; the
// red quadrant half transparent.
constexpr uint8_t kQuadColours[4][4] = {{255, 0, 0, 100}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};

_Dimage record(const char* name, bool powerOfTwo = false, float opacity = 1.0f)
{
    _Dimage image{};
    std::snprintf(image.fileName, sizeof image.fileName, "%s", name);
    image.powerOfTwo = powerOfTwo ? 1 : 0;
    image.opacity = opacity;
    return image;
}

const uint8_t* pixel(const _Dimage& image, int x, int row)
{
    return static_cast<const uint8_t*>(image.pixels) + (static_cast<size_t>(row) * image.paddedWidth + x) * 4;
}

bool exists(const char* name) { return access(name, F_OK) == 0; }

struct PaddingCase {
    bool powerOfTwo;
    int width, height;
    uint32_t paddedWidth, paddedHeight;
};

TEST(RasterImages, SetSizesAndZeroesTheBlock)
{
    const PaddingCase cases[] = {
        {true, 300, 200, 512, 256}, {true, 64, 64, 64, 64}, {true, 1, 1, 1, 1},
        {true, 65, 3, 128, 4},      {false, 300, 200, 300, 200},
    };
    for (const PaddingCase& c : cases) {
        _Dimage image = record("any.png", c.powerOfTwo);
        ASSERT_EQ(diImageSet(&image, GL_RGBA, c.height, c.width), 0);
        EXPECT_EQ(image.paddedWidth, c.paddedWidth) << c.width;
        EXPECT_EQ(image.paddedHeight, c.paddedHeight) << c.height;
        EXPECT_EQ(image.width, static_cast<uint32_t>(c.width));
        EXPECT_EQ(image.height, c.height);
        EXPECT_EQ(image.capacity, static_cast<int32_t>(c.paddedWidth * c.paddedHeight * 4));
        EXPECT_EQ(image.loaded, 1);
        const auto* bytes = static_cast<const uint8_t*>(image.pixels);
        const std::vector<uint8_t> zero(image.capacity, 0);
        EXPECT_EQ(std::memcmp(bytes, zero.data(), zero.size()), 0);
        TqMemFree(&image.pixels);
    }
    // A block the 32-bit capacity cannot count is refused, not wrapped.
    _Dimage huge = record("huge.png", true);
    EXPECT_EQ(diImageSet(&huge, GL_RGBA, 40000, 40000), 1);
    EXPECT_EQ(huge.pixels, nullptr);
}

TEST(RasterImages, PngLoadsBottomRowFirstWithItsAlphaAndTheBorderRule)
{
    ASSERT_TRUE(writeImageFile("quads.png", 6, 4, quadrants(6, 4, kQuadColours)));
    _Dimage image = record("quads.png", true, 0.5f);
    ASSERT_EQ(diImageLoad(0, &image), 0);
    EXPECT_EQ(image.width, 6u);
    EXPECT_EQ(image.height, 4);
    EXPECT_EQ(image.paddedWidth, 8u);
    EXPECT_EQ(image.paddedHeight, 4u);
    EXPECT_EQ(image.glFormat, static_cast<uint32_t>(GL_RGBA));
    EXPECT_EQ(image.glType, static_cast<uint32_t>(GL_UNSIGNED_BYTE));
    struct Expect {
        int x, row;
        uint8_t r, g, b, a;
    };
    const Expect expect[] = {
        {1, 2, 255, 0, 0, 100},    // red: the file's alpha is below opacity's 127
        {4, 2, 0, 255, 0, 127},    // green: opacity
        {1, 1, 0, 0, 255, 127},    // blue, a bottom row of the image
        {4, 1, 255, 255, 255, 127},
        {0, 1, 0, 0, 255, 0},      // outermost column
        {2, 3, 255, 0, 0, 0},      // top row of the image, last row of the block
        {2, 0, 0, 0, 255, 0},      // bottom row
        {6, 2, 0, 0, 0, 0},        // padding
    };
    for (const Expect& e : expect) {
        const uint8_t* p = pixel(image, e.x, e.row);
        EXPECT_EQ(p[0], e.r) << e.x << "," << e.row;
        EXPECT_EQ(p[1], e.g) << e.x << "," << e.row;
        EXPECT_EQ(p[2], e.b) << e.x << "," << e.row;
        EXPECT_EQ(p[3], e.a) << e.x << "," << e.row;
    }
    TqMemFree(&image.pixels);
}

TEST(RasterImages, JpegTakesOpacityAndTheColourKey)
{
    const uint8_t colours[4][4] = {{0, 0, 0, 255}, {0, 0, 0, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}};
    ASSERT_TRUE(writeImageFile("keyed.jpg", 16, 16, quadrants(16, 16, colours)));
    _Dimage image = record("keyed.jpg", false, 0.5f);
    image.colorKeyOn = 1;
    image.colorKey[0] = image.colorKey[1] = image.colorKey[2] = 255;
    ASSERT_EQ(diImageLoad(0, &image), 0);
    EXPECT_EQ(image.paddedWidth, 16u);
    EXPECT_EQ(pixel(image, 3, 12)[3], 127);  // black: opacity
    const uint8_t* white = pixel(image, 3, 3);
    if (white[0] == 255 && white[1] == 255 && white[2] == 255)
        EXPECT_EQ(white[3], 0);
    else
        EXPECT_EQ(white[3], 127);  // the compression moved it off the key
    TqMemFree(&image.pixels);
}

TEST(RasterImages, OpacityOutsideZeroToOneIsClamped)
{
    ASSERT_TRUE(writeImageFile("grey.jpg", 8, 8, std::vector<uint8_t>(8 * 8 * 4, 128)));
    for (const auto& [opacity, alpha] : {std::pair{3.0f, 255}, std::pair{-1.0f, 0}, std::pair{1.0f, 255}}) {
        _Dimage image = record("grey.jpg", false, opacity);
        ASSERT_EQ(diImageLoad(0, &image), 0);
        EXPECT_EQ(pixel(image, 4, 4)[3], alpha) << opacity;
        TqMemFree(&image.pixels);
    }
}

TEST(RasterImages, AnUnchangedFileIsNotReadAgain)
{
    ASSERT_TRUE(writeImageFile("once.png", 4, 4, quadrants(4, 4, kQuadColours)));
    _Dimage image = record("once.png");
    ASSERT_EQ(diImageLoad(0, &image), 0);
    void* block = image.pixels;
    static_cast<uint8_t*>(block)[0] = 7;  // a decode would overwrite it
    EXPECT_EQ(diImageLoad(0, &image), 0);
    EXPECT_EQ(image.pixels, block);
    EXPECT_EQ(static_cast<uint8_t*>(image.pixels)[0], 7);

    image.loaded = 0;  // not loaded: read again whatever the status says
    EXPECT_EQ(diImageLoad(0, &image), 0);
    EXPECT_EQ(static_cast<uint8_t*>(image.pixels)[0], 0);  // blue, outermost, no border rule: 0 red
    TqMemFree(&image.pixels);
}

TEST(RasterImages, MissingFilesAreLoggedOnceAMinuteForTheLastFourNames)
{
    morvel::test::ErrLogCapture log;
    _Dimage image = record("absent.png");
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(diImageLoad(1, &image), 2);
    EXPECT_EQ(log.count(), 1);
    EXPECT_TRUE(log.has("Tools.ALERT", TQ_TOOLS_SYSTEM_ERROR));
    EXPECT_EQ(image.loaded, 0);

    EXPECT_EQ(logMissingImage("absent.png"), 0);
    for (const char* name : {"b.png", "c.png", "d.png"})
        EXPECT_EQ(logMissingImage(name), 1);
    EXPECT_EQ(logMissingImage("b.png"), 0);
    EXPECT_EQ(logMissingImage("e.png"), 1);       // drops absent.png, the oldest
    EXPECT_EQ(logMissingImage("absent.png"), 1);  // a new name again, drops b.png
    EXPECT_EQ(logMissingImage("b.png"), 1);
    EXPECT_EQ(logMissingImage("e.png"), 0);
}

TEST(RasterImages, MissingNamesOfAnyLengthAreRateLimited)
{
    for (size_t length : {254u, 255u, 300u, 5000u}) {
        const std::string name = std::string(length - 4, 'n') + ".png";
        EXPECT_EQ(logMissingImage(name.c_str()), 1) << length;
        EXPECT_EQ(logMissingImage(name.c_str()), 0) << length;
    }
    // Names that share their first 300 characters are still two names.
    const std::string stem(300, 's');
    EXPECT_EQ(logMissingImage((stem + "a.png").c_str()), 1);
    EXPECT_EQ(logMissingImage((stem + "b.png").c_str()), 1);
}

// The record's width and height are the host's word; the alpha rules touch
// only pixels the block can hold.
TEST(RasterImages, AlphaIsLeftAloneWhereTheSizesOutgrowTheBlock)
{
    struct Case {
        const char* what;
        uint32_t width, paddedWidth;
        int32_t height;
        uint32_t glType;
        bool applied;
    } cases[] = {
        {"sizes within the block", 4, 4, 4, GL_UNSIGNED_BYTE, true},
        {"height beyond the block", 4, 4, 5, GL_UNSIGNED_BYTE, false},
        {"width beyond the row", 5, 4, 4, GL_UNSIGNED_BYTE, false},
        {"wide rows beyond the block", 8, 8, 4, GL_UNSIGNED_BYTE, false},
        {"negative height", 4, 4, -1, GL_UNSIGNED_BYTE, false},
        {"16-bit channels in an 8-bit block", 4, 4, 4, GL_UNSIGNED_SHORT, false},
        {"16-bit channels that fit", 2, 2, 4, GL_UNSIGNED_SHORT, true},
    };
    for (const Case& c : cases) {
        _Dimage image = record("block.bmp", false, 0.5f);
        const int32_t bytes = 4 * 4 * 4;
        std::vector<uint8_t> block(bytes, 255);
        image.pixels = block.data();
        image.capacity = bytes;
        image.loaded = 1;
        image.width = c.width;
        image.paddedWidth = c.paddedWidth;
        image.height = c.height;
        image.glType = c.glType;
        diImageAlpha(&image);
        const size_t alphaHigh = c.glType == GL_UNSIGNED_BYTE ? 3 : 7;  // 16-bit little-endian
        EXPECT_EQ(block[alphaHigh] != 255, c.applied) << c.what;
    }
}

// Files whose header asks for a picture that one read may not cost, or
// that the file cannot hold, are refused from the header alone (entry 203,
// before the reader allocates anything); a legitimately well-compressed
// file still loads.
TEST(RasterImages, HeadersAskingTooMuchAreRefusedBeforeTheRead)
{
    struct Case {
        const char* what;
        uint32_t width, height;
        uint8_t depth, colourType;
        size_t padding;
    } cases[] = {
        {"64 MB of RGBA in a few hundred bytes", 4000, 4000, 8, 6, 0},
        {"1.6 GB of 16-bit RGBA in a few hundred bytes", 16000, 6400, 16, 6, 0},
        {"1-bit grey past the area, in a file that could hold it", 16384, 16384, 1, 0, 40000},
        {"a side past the largest texture", 20000, 2, 1, 0, 0},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> png = hostilePng(c.width, c.height, c.depth, c.colourType, c.padding);
        std::ofstream("hostile.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                               static_cast<std::streamsize>(png.size()));
        morvel::test::ErrLogCapture log;
        _Dimage image = record("hostile.png");
        EXPECT_EQ(diImageLoad(0, &image), 1) << c.what;
        EXPECT_TRUE(log.has(TqDispErrID(), 203)) << c.what;
        EXPECT_EQ(image.pixels, nullptr) << c.what;
        // The grey array reader holds to the same bounds.
        int w = 0, h = 0;
        uint8_t** rows = nullptr;
        log.clear();
        EXPECT_EQ(diImgArrayLoad("hostile.png", &w, &h, &rows), 1) << c.what;
        EXPECT_TRUE(log.has(TqDispErrID(), 203)) << c.what;
        EXPECT_EQ(rows, nullptr) << c.what;
    }

    // One colour compresses about as far as deflate goes, and is read.
    const uint8_t plain[4][4] = {{9, 9, 9, 255}, {9, 9, 9, 255}, {9, 9, 9, 255}, {9, 9, 9, 255}};
    ASSERT_TRUE(writeImageFile("flat.png", 1024, 1024, quadrants(1024, 1024, plain)));
    _Dimage flat = record("flat.png");
    EXPECT_EQ(diImageLoad(0, &flat), 0);
    EXPECT_EQ(flat.width, 1024u);
    TqMemFree(&flat.pixels);
}

// A PNG's reader allocates what a chunk's length claims before it reads the
// chunk, a ping included: a file whose chunks do not hold together is refused
// from its structure (203), by the loads and by the size questions alike.
TEST(RasterImages, PngChunksThatDoNotHoldTogetherAreRefusedBeforeAnyRead)
{
    // The first chunk is not IHDR and claims about 1.1 GB (found by fuzzing).
    const std::vector<uint8_t> bogusFirst = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x42, 0x00, 0x00, 0x00, 0x42, 0x48, 0x44, 0x52,
        0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x04, 0x08, 0x00, 0x00, 0x00, 0x00, 0x88, 0x9a, 0xc1,
        0xa2, 0x00, 0x00, 0x00, 0x1c, 0x09, 0x44, 0x41, 0x54, 0x08, 0x5b, 0x63, 0x64, 0x92, 0x63, 0x97,
        0x65, 0x46, 0x46, 0x46, 0x46, 0x46, 0x46, 0x46, 0x46, 0x46, 0x46, 0x47, 0x0d, 0x0a, 0x1a, 0x0a,
        0x00, 0x00};
    // A sound IHDR, then a chunk whose length runs far past the end.
    std::vector<uint8_t> longChunk = hostilePng(4, 4, 8, 0, 0);
    longChunk.resize(8 + 25);  // signature and IHDR only
    const uint8_t claim[] = {0x7f, 0xff, 0xff, 0xf0, 't', 'E', 'X', 't'};
    longChunk.insert(longChunk.end(), std::begin(claim), std::end(claim));
    for (const auto& bytes : {bogusFirst, longChunk}) {
        std::ofstream("broken.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        morvel::test::ErrLogCapture log;
        int w = -1, h = -1;
        EXPECT_EQ(diImageSize("broken.png", &w, &h), 1);
        EXPECT_TRUE(log.has(TqDispErrID(), 203));
        log.clear();
        uint8_t** rows = nullptr;
        EXPECT_EQ(diImgArrayLoad("broken.png", &w, &h, nullptr), 1);
        EXPECT_EQ(diImgArrayLoad("broken.png", &w, &h, &rows), 1);
        EXPECT_EQ(rows, nullptr);
        log.clear();
        _Dimage image = record("broken.png");
        EXPECT_EQ(diImageLoad(0, &image), 1);
        EXPECT_TRUE(log.has(TqDispErrID(), 203));
        EXPECT_EQ(image.pixels, nullptr);
    }

    // A sound file still answers its size.
    const uint8_t plain[4][4] = {{9, 9, 9, 255}, {9, 9, 9, 255}, {9, 9, 9, 255}, {9, 9, 9, 255}};
    ASSERT_TRUE(writeImageFile("sound.png", 8, 6, quadrants(8, 6, plain)));
    int w = 0, h = 0;
    EXPECT_EQ(diImageSize("sound.png", &w, &h), 0);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 6);
}

// Names the image library would take as a command, a list or a coder are
// file names here: nothing runs, and a file of that name is read as a file.
TEST(RasterImages, NamesAreFilesNeverCommandsListsOrCoders)
{
    ASSERT_TRUE(writeImageFile("plain.png", 4, 4, quadrants(4, 4, kQuadColours)));
    std::ofstream("names.txt") << "plain.png\n";
    struct Case {
        const char* name;
        int load;  // diImageLoad's result
        int size;  // diImageSize's result
    };
    const Case cases[] = {
        {"|touch ran.png", 2, 1},
        {"|touch ran", 2, 1},
        {"@names.txt", 2, 1},
        {"png:plain.png", 2, 1},
        {"PNG:plain.png", 2, 1},
        {"names.txt", 1, 1},  // no raster extension: refused
    };
    for (const Case& c : cases) {
        _Dimage image = record(c.name);
        EXPECT_EQ(diImageLoad(0, &image), c.load) << c.name;
        EXPECT_EQ(image.pixels, nullptr) << c.name;
        int w = 0, h = 0;
        EXPECT_EQ(diImageSize(c.name, &w, &h), c.size) << c.name;
    }
    EXPECT_FALSE(exists("ran.png"));
    EXPECT_FALSE(exists("ran"));

    // A file that really has such a name is opened as that file.
    ASSERT_TRUE(writeImageFile("|touch ran.png", 4, 4, quadrants(4, 4, kQuadColours)));
    ASSERT_TRUE(exists("|touch ran.png"));
    _Dimage image = record("|touch ran.png");
    EXPECT_EQ(diImageLoad(0, &image), 0);
    EXPECT_EQ(pixel(image, 3, 0)[2], 255);  // white, bottom right
    int w = 0, h = 0;
    EXPECT_EQ(diImageSize("|touch ran.png", &w, &h), 0);
    EXPECT_FALSE(exists("ran.png"));
    TqMemFree(&image.pixels);
}

TEST(RasterImages, SizeReadsTheHeaderAndReportsUnreadableFiles)
{
    ASSERT_TRUE(writeImageFile("wide.png", 30, 7, std::vector<uint8_t>(30 * 7 * 4, 200)));
    int w = 0, h = 0;
    EXPECT_EQ(diImageSize("wide.png", &w, &h), 0);
    EXPECT_EQ(w, 30);
    EXPECT_EQ(h, 7);

    morvel::test::ErrLogCapture log;
    EXPECT_EQ(diImageSize("gone.png", &w, &h), 1);
    EXPECT_EQ(diImageSize("gone.png", &w, &h), 1);
    EXPECT_EQ(log.count(), 2);  // every time, unlike the loader
    EXPECT_TRUE(log.has("Tools.ALERT", TQ_TOOLS_SYSTEM_ERROR));
}

TEST(RasterImages, KnownFilesStayKnownUntilTheListIsCleared)
{
    EXPECT_EQ(diImageFileExists(""), 0);
    EXPECT_EQ(diImageFileExists("   "), 0);
    EXPECT_EQ(diImageFileExists("later.png"), 0);
    std::ofstream("later.png") << "x";
    EXPECT_EQ(diImageFileExists("later.png"), 1);
    ASSERT_EQ(std::remove("later.png"), 0);
    EXPECT_EQ(diImageFileExists("later.png"), 1);
    diImageFileListClear();
    EXPECT_EQ(diImageFileExists("later.png"), 0);
}

// A block of width x height pixels, rows bottom-up, each pixel (x, row, 7, 255).
std::vector<uint8_t> rampBlock(int width, int height)
{
    std::vector<uint8_t> block(static_cast<size_t>(width) * height * 4);
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &block[(static_cast<size_t>(row) * width + x) * 4];
            p[0] = static_cast<uint8_t>(x * 40);
            p[1] = static_cast<uint8_t>(row * 60);
            p[2] = 7;
            p[3] = 255;
        }
    return block;
}

TEST(RasterImageSave, SavedPngLoadsBackRowForRowAndTheCallersRowsStayReversed)
{
    const int w = 5, h = 3;
    const std::vector<uint8_t> original = rampBlock(w, h);
    std::vector<uint8_t> block = original;
    ASSERT_EQ(diImageSave("saved.png", w, h, block.data()), 0);
    for (int row = 0; row < h; ++row)
        EXPECT_EQ(std::memcmp(&block[static_cast<size_t>(row) * w * 4],
                              &original[static_cast<size_t>(h - 1 - row) * w * 4], static_cast<size_t>(w) * 4),
                  0)
            << row;

    _Dimage image = record("saved.png");
    ASSERT_EQ(diImageLoad(0, &image), 0);
    ASSERT_EQ(image.width, static_cast<uint32_t>(w));
    ASSERT_EQ(image.height, h);
    for (int row = 0; row < h; ++row)
        for (int x = 0; x < w; ++x)
            EXPECT_EQ(std::memcmp(pixel(image, x, row), &original[(static_cast<size_t>(row) * w + x) * 4], 4), 0)
                << x << "," << row;
    TqMemFree(&image.pixels);

    // Another format of the table, by its extension.
    block = original;
    ASSERT_EQ(diImageSave("saved.tif", w, h, block.data()), 0);
    int sw = 0, sh = 0;
    EXPECT_EQ(diImageSize("saved.tif", &sw, &sh), 0);
    EXPECT_EQ(sw, w);
    EXPECT_EQ(sh, h);
}

// A save names its file as a load does: nothing runs, no list or coder is
// followed, and a name without a known extension writes nothing.
TEST(RasterImageSave, CommandListAndCoderNamesWriteNothing)
{
    const std::vector<uint8_t> original = rampBlock(2, 2);
    std::vector<uint8_t> block = original;
    EXPECT_EQ(diImageSave("|touch x", 2, 2, block.data()), 1);
    // Refused after the rows were turned, as every failure past the row buffer.
    EXPECT_EQ(std::memcmp(block.data(), &original[8], 8), 0);
    block = original;
    EXPECT_EQ(diImageSave("msl:x", 2, 2, block.data()), 1);
    EXPECT_EQ(diImageSave("x", 2, 2, block.data()), 1);
    EXPECT_EQ(diImageSave(nullptr, 2, 2, block.data()), 1);
    EXPECT_EQ(diImageSave("zero.png", 0, 2, block.data()), 1);
    EXPECT_FALSE(exists("x"));
    EXPECT_FALSE(exists("msl:x"));
    EXPECT_FALSE(exists("x.png"));
    // With a known extension such a name is only ever the file of that name.
    EXPECT_EQ(diImageSave("|touch x.png", 2, 2, block.data()), 0);
    EXPECT_TRUE(exists("|touch x.png"));
    EXPECT_FALSE(exists("x.png"));
    EXPECT_FALSE(exists("x"));
}

// The files of a folder, by name.
std::set<std::string> folderFiles(const std::string& folder)
{
    std::set<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (const dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names.insert(e->d_name);
        closedir(d);
    }
    return names;
}

std::string fileHead(const std::string& path, size_t bytes)
{
    std::ifstream in(path, std::ios::binary);
    std::string head(bytes, '\0');
    in.read(&head[0], std::streamsize(bytes));
    head.resize(size_t(in.gcount()));
    return head;
}

// Whatever the name holds, the file written is the one named, byte for
// byte: the image library's own expansions ("%d" scene numbers, "%[...]"
// properties, "%%"), and bytes that are not UTF-8, stay as they are.
TEST(RasterImageSave, TheFileWrittenIsExactlyTheOneNamed)
{
    const std::string folder = "exact-names";
    mkdir(folder.c_str(), 0755);
    const char* names[] = {"a%d.png", "b%x%o.png", "c%[filename:x].png", "d%%.png", "e%.png",
                           "f\xff\xfe.png", "g\xc3(.jpg", "h%03d.tif", "i%d.bmp"};
    std::set<std::string> expected = folderFiles(folder);
    for (const char* name : names) {
        std::vector<uint8_t> block = rampBlock(6, 4);
        const std::string path = folder + "/" + name;
        ASSERT_EQ(diImageSave(path.c_str(), 6, 4, block.data()), 0) << name;
        expected.insert(name);
        EXPECT_EQ(folderFiles(folder), expected) << name;
    }
    // The headers say what the extension asked, and the PNG its size.
    const std::string png = fileHead(folder + "/a%d.png", 24);
    ASSERT_EQ(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_EQ(uint8_t(png[19]), 6);
    EXPECT_EQ(uint8_t(png[23]), 4);
    EXPECT_EQ(fileHead(folder + "/g\xc3(.jpg", 2), "\xff\xd8");
    const std::string tif = fileHead(folder + "/h%03d.tif", 4);
    EXPECT_TRUE(tif == std::string("II*\0", 4) || tif == std::string("MM\0*", 4)) << tif;
    EXPECT_EQ(fileHead(folder + "/i%d.bmp", 2), "BM");
    // Each reads back under its own name, and a name that is not UTF-8
    // never reads the file its replacement characters would name.
    for (const char* name : names) {
        int w = 0, h = 0;
        EXPECT_EQ(diImageSize((folder + "/" + name).c_str(), &w, &h), 0) << name;
        EXPECT_EQ(w, 6) << name;
    }
    std::vector<uint8_t> block = rampBlock(6, 4);
    ASSERT_EQ(diImageSave((folder + "/r\xEF\xBF\xBD.png").c_str(), 6, 4, block.data()), 0);
    block = rampBlock(3, 2);
    ASSERT_EQ(diImageSave((folder + "/r\xFF.png").c_str(), 3, 2, block.data()), 0);
    int w = 0, h = 0;
    EXPECT_EQ(diImageSize((folder + "/r\xFF.png").c_str(), &w, &h), 0);
    EXPECT_EQ(w, 3);
    _Dimage image = record((folder + "/r\xFF.png").c_str());
    ASSERT_EQ(diImageLoad(0, &image), 0);
    EXPECT_EQ(image.width, 3u);
    TqMemFree(&image.pixels);
}

// A save the disk cannot take answers 1 and leaves no file.
TEST(RasterImageSave, ASaveOnAFullDiskAnswersOneAndLeavesNothing)
{
    const morvel::test::FullDisk disk;
    ASSERT_TRUE(disk.ready()) << disk.why();
    for (const char* name : {"x.png", "x.tif", "x.bmp"}) {
        std::vector<uint8_t> block = rampBlock(64, 64);
        EXPECT_EQ(diImageSave(disk.path(name).c_str(), 64, 64, block.data()), 1) << name;
        EXPECT_FALSE(exists(disk.path(name).c_str())) << name;
    }
}

TEST(RasterImageArray, GreyRowsFromTheTopForEachImageInTurn)
{
    const uint8_t levels[3] = {30, 120, 220};
    const char* names[3] = {"g0.png", "g1.png", "g2.png"};
    for (int i = 0; i < 3; ++i) {
        // The top row is the image's grey level, the bottom row black.
        std::vector<uint8_t> rgba(4 * 3 * 4, 0);
        for (int x = 0; x < 4; ++x)
            for (int c = 0; c < 3; ++c)
                rgba[x * 4 + c] = levels[i];
        for (size_t k = 3; k < rgba.size(); k += 4)
            rgba[k] = 255;
        ASSERT_TRUE(writeImageFile(names[i], 4, 3, rgba));
    }
    for (int i = 0; i < 3; ++i) {
        int w = 0, h = 0;
        uint8_t** rows = nullptr;
        ASSERT_EQ(diImgArrayLoad(names[i], &w, &h, &rows), 0) << names[i];
        EXPECT_EQ(w, 4);
        EXPECT_EQ(h, 3);
        ASSERT_NE(rows, nullptr);
        EXPECT_NEAR(rows[0][2], levels[i], 1) << names[i];
        EXPECT_EQ(rows[2][2], 0) << names[i];
        void** grid = reinterpret_cast<void**>(rows);
        Tq2DArrFree(&grid);
    }
    int w = 0, h = 0;
    EXPECT_EQ(diImgArrayLoad("g1.png", &w, &h, nullptr), 0);  // the size only
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 3);

    morvel::test::ErrLogCapture log;
    uint8_t** rows = nullptr;
    EXPECT_EQ(diImgArrayLoad("gone.png", &w, &h, &rows), 1);
    EXPECT_EQ(rows, nullptr);
    EXPECT_TRUE(log.has("Tools.ALERT", TQ_TOOLS_SYSTEM_ERROR));
    EXPECT_EQ(diImgArrayLoad("|touch ran.png", &w, &h, &rows), 1);
    EXPECT_FALSE(exists("ran.png"));
}

// The clip copies only what both rectangles share; the source is exactly
// its own size, so a read beyond it is the sanitizer's to see.
TEST(RasterImageClip, OnlyTheInsideOfTheSourceIsCopied)
{
    const int sw = 4, sh = 3;
    const std::vector<uint8_t> source = rampBlock(sw, sh);
    struct Case {
        int width, height;
    };
    for (const Case c : {Case{6, 2}, Case{2, 5}, Case{7, 7}, Case{3, 3}, Case{0, 4}}) {
        void* out = nullptr;
        ASSERT_EQ(diImageClipPixelData(sw, sh, source.data(), c.width, c.height, &out), 0);
        const auto* block = static_cast<const uint8_t*>(out);
        for (int row = 0; row < c.height; ++row)
            for (int x = 0; x < c.width; ++x) {
                const uint8_t* p = block + (static_cast<size_t>(row) * c.width + x) * 4;
                if (x < sw && row < sh)
                    EXPECT_EQ(std::memcmp(p, &source[(static_cast<size_t>(row) * sw + x) * 4], 4), 0)
                        << c.width << "x" << c.height << " at " << x << "," << row;
                else
                    EXPECT_EQ(p[0] | p[1] | p[2] | p[3], 0) << c.width << "x" << c.height << " at " << x << "," << row;
            }
        EXPECT_EQ(block[static_cast<size_t>(c.width) * c.height * 4], 0);  // the spare byte
        TqMemFree(&out);
    }
    void* out = nullptr;
    EXPECT_EQ(diImageClipPixelData(sw, sh, source.data(), -1, 2, &out), 1);
    EXPECT_EQ(out, nullptr);
}

class RasterImagesGl : public morvel::test::GlTest {};

TEST_F(RasterImagesGl, AnImageWithinTheTextureLimitIsNotScaled)
{
    ASSERT_TRUE(writeImageFile("fits.png", 300, 20, std::vector<uint8_t>(300 * 20 * 4, 90)));
    _Dimage image = record("fits.png");
    ASSERT_EQ(diImageLoad(1, &image), 0);
    EXPECT_EQ(image.width, 300u);
    EXPECT_EQ(image.height, 20);
    TqMemFree(&image.pixels);
}

// An image wider than the GL limit is cheap when it is two rows high; it is
// scaled to the limit only when asked. The image library's own width policy
// may be below the GL limit, and then no such image can be read at all.
// The image library here reads no image wider than the GL limit, so the
// scaling decision is checked on its own, with other limits.
TEST(RasterImageFit, LongerSideIsScaledToTheLimit)
{
    struct Case {
        size_t cols, rows, maxSide;
        bool scaled;
        size_t width, height;
    };
    const Case cases[] = {
        {100, 50, 100, false, 0, 0},   // fits exactly
        {200, 50, 100, true, 100, 25}, // wide: the width decides
        {50, 200, 100, true, 25, 100}, // tall: the height decides
        {300, 300, 100, true, 100, 100},
        {1000, 1, 100, true, 100, 1},  // a sliver keeps one row
        {5000, 5000, 0, false, 0, 0},  // no limit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cols) + "x" + std::to_string(c.rows) + " in " + std::to_string(c.maxSide));
        size_t w = 0, h = 0;
        EXPECT_EQ(output::imageFitSize(c.cols, c.rows, c.maxSide, &w, &h), c.scaled);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
    }
}

}  // namespace
