// Raster image files through the image library: read into image records,
// read as grey byte arrays, and written from RGBA pixel blocks.
//
// A name from outside only ever names a file, for reading and for writing
// alike: the file is opened here under its name byte for byte and handed to
// the image library open, with a name that says only the format (from a
// fixed table chosen by the extension). The image library never sees the
// name itself, so it never takes it as a command ("|..."), a list ("@..."),
// a coder prefix ("coder:..."), a pattern of its own ("%d", "%[...]") or
// text to make valid UTF-8.
#include <morvel/disp/images.h>

#include "output/raster_internal.h"

#include <morvel/core.h>
#include <morvel/disp/callbacks.h>
#include <morvel/disp/globals.h>
#include <morvel/gl.h>

#include <epoxy/gl.h>
#include <magick/MagickCore.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <set>
#include <string>
#include <strings.h>

namespace {

struct ImageFormat {
    const char* extension;  // with the dot, compared without regard to case
    const char* format;     // the image library's coder
};
constexpr ImageFormat kImageFormats[] = {
    {".png", "PNG"},   {".jpg", "JPEG"},  {".jpeg", "JPEG"}, {".bmp", "BMP"},
    {".gif", "GIF"},   {".tif", "TIFF"},  {".tiff", "TIFF"}, {".tga", "TGA"},
    {".ppm", "PPM"},   {".pgm", "PGM"},   {".pnm", "PNM"},
};

constexpr double kMissingLogInterval = 60.0;  // seconds between reports of one name
constexpr int kMissingLogEntries = 4;
constexpr int kAlertImageTooCostly = 203;
// What the image library is told a file is called: it reads and writes
// the file opened for it, and the name only carries the format.
constexpr const char* kLibraryFileName = "image";

// The whole name is kept: a name cut short would never compare equal to
// itself again, and would be reported on every call.
struct MissingImage {
    std::string name;
    double time;
};
MissingImage missingImageLog[kMissingLogEntries];
int missingImageCount = 0;

std::set<std::string>& knownImageFiles()
{
    static std::set<std::string>* files = new std::set<std::string>;  // lives with the process
    return *files;
}

const char* imageFormat(const char* name)
{
    const size_t length = std::strlen(name);
    for (const ImageFormat& f : kImageFormats) {
        const size_t el = std::strlen(f.extension);
        if (length > el && strcasecmp(name + length - el, f.extension) == 0)
            return f.format;
    }
    return nullptr;
}

// The one road of a file name to the image library, reads and writes
// alike: the file of exactly that name opened in the mode, and info naming
// only the format (the one given, else the one its extension names); false
// when there is no format or the file cannot be opened.
bool openForLibrary(const char* fileName, const char* mode, ImageInfo* info, std::FILE** file,
                    const char* format = nullptr)
{
    *file = nullptr;
    if (!format && fileName)
        format = imageFormat(fileName);
    if (!fileName || !format || TqFileOpen(file, fileName, mode) != 0 || !*file)
        return false;
    std::snprintf(info->filename, sizeof info->filename, "%s:%s", format, kLibraryFileName);
    info->file = *file;
    return true;
}

// What one image read may cost, whatever its file claims: images become
// textures, so no side beyond the largest texture side of the cards in use,
// and no pixel cache beyond what a decal or a background needs. The image
// library refuses what exceeds these (its own policy may lower them, never
// raise them), and never spills a pixel cache to disk.
constexpr MagickSizeType kImageMaxSide = 16384;
constexpr MagickSizeType kImageMaxArea = MagickSizeType(64) << 20;  // pixels
constexpr MagickSizeType kImageMaxMemory = MagickSizeType(256) << 20;
constexpr MagickSizeType kImageMaxMap = MagickSizeType(512) << 20;

struct ResourceLimit {
    ResourceType resource;
    MagickSizeType limit;
};
constexpr ResourceLimit kImageLimits[] = {
    {WidthResource, kImageMaxSide},     {HeightResource, kImageMaxSide}, {AreaResource, kImageMaxArea},
    {MemoryResource, kImageMaxMemory},  {MapResource, kImageMaxMap},     {DiskResource, 0},
};

// Deflate expands its input at most 1032 times: a PNG whose pixels need more
// than that many bytes per file byte cannot hold them, and would only make
// the reader allocate for a picture that is not there.
constexpr uint64_t kDeflateMaxExpansion = 1032;
constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

}  // namespace

void output::startImageLibrary()
{
    static bool limited = false;
    if (IsMagickCoreInstantiated() == MagickFalse)
        MagickCoreGenesis(nullptr, MagickFalse);
    if (limited)
        return;
    for (const ResourceLimit& l : kImageLimits)
        SetMagickResourceLimit(l.resource, l.limit);
    limited = true;
}

namespace {

using output::startImageLibrary;

uint32_t bigEndian32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

bool affordable(uint64_t columns, uint64_t rows)
{
    return columns <= kImageMaxSide && rows <= kImageMaxSide && columns * rows <= kImageMaxArea;
}

enum class PngHeader {
    NotPng,     // no PNG signature: left to the ping
    Broken,     // the chunks do not hold together
    TooCostly,  // more than one read may cost, or than the file can hold
    Fine,
};

// What a PNG file's header and chunk structure promise. The first chunk must
// be the 13-byte IHDR, and no chunk may claim more bytes than the file has
// left: the PNG reader allocates what a chunk's length claims before it
// reads it, even for a ping.
PngHeader pngHeader(const char* fileName)
{
    FILE* file = nullptr;
    if (TqFileOpen(&file, fileName, "rb") != 0 || !file)
        return PngHeader::NotPng;
    uint8_t head[8 + 8 + 13] = {};
    const bool read = std::fread(head, 1, sizeof head, file) == sizeof head;
    std::fseek(file, 0, SEEK_END);
    const long fileBytes = std::ftell(file);
    if (fileBytes <= 0 || std::memcmp(head, kPngSignature, sizeof kPngSignature) != 0) {
        std::fclose(file);
        return PngHeader::NotPng;
    }
    if (!read || bigEndian32(head + 8) != 13 || std::memcmp(head + 12, "IHDR", 4) != 0) {
        std::fclose(file);
        return PngHeader::Broken;
    }
    // Every chunk: length, type, data, CRC.
    bool chunksFit = true;
    for (uint64_t at = 8; at < uint64_t(fileBytes);) {
        uint8_t chunk[8];
        if (std::fseek(file, long(at), SEEK_SET) != 0 || std::fread(chunk, 1, sizeof chunk, file) != sizeof chunk) {
            chunksFit = false;
            break;
        }
        const uint64_t next = at + 12 + bigEndian32(chunk);
        if (next > uint64_t(fileBytes)) {
            chunksFit = false;
            break;
        }
        if (std::memcmp(chunk + 4, "IEND", 4) == 0)
            break;
        at = next;
    }
    std::fclose(file);
    if (!chunksFit)
        return PngHeader::Broken;
    const uint64_t width = bigEndian32(head + 16);
    const uint64_t height = bigEndian32(head + 20);
    const uint64_t depth = head[24];
    static constexpr uint64_t kChannels[7] = {1, 0, 3, 1, 2, 0, 4};  // by colour type
    const uint64_t channels = head[25] < 7 ? kChannels[head[25]] : 0;
    // The pixel bits alone, without the row filter bytes: never above what
    // the file must really hold.
    const uint64_t pixelBytes = (width * depth * channels + 7) / 8 * height;
    if (!affordable(width, height) || pixelBytes / kDeflateMaxExpansion > uint64_t(fileBytes))
        return PngHeader::TooCostly;
    return PngHeader::Fine;
}

// The image library's image and its supporting records for one read or write.
struct MagickJob {
    ImageInfo* info = CloneImageInfo(nullptr);
    ExceptionInfo* exception = AcquireExceptionInfo();
    Image* image = nullptr;
    std::FILE* file = nullptr;

    ~MagickJob()
    {
        if (image)
            DestroyImageList(image);
        info->file = nullptr;
        DestroyImageInfo(info);
        DestroyExceptionInfo(exception);
        if (file)
            std::fclose(file);
    }
    // Opens the file to read; false when it cannot be.
    bool name(const char* fileName, const char* format = nullptr)
    {
        return openForLibrary(fileName, "rb", info, &file, format);
    }
    // The header alone, or the whole image, from the file's start.
    Image* ping()
    {
        std::rewind(file);
        return PingImage(info, exception);
    }
    Image* read()
    {
        std::rewind(file);
        return ReadImage(info, exception);
    }
    // Hands what the reader reported to the installed handlers.
    void report() { CatchException(exception); }
};

// Block sides padded to powers of two, as the texture functions want them.
uint64_t powerOfTwoAbove(uint32_t side)
{
    if (side == 0)
        return 0;
    return static_cast<uint64_t>(std::exp2(std::ceil(std::log2(static_cast<double>(side)))));
}

bool isPngName(const char* name)
{
    return std::strstr(name, ".png") || std::strstr(name, ".PNG");
}

// Whether the record's sizes describe pixels its block really holds: the
// sizes and the capacity are the host's word, and may disagree.
bool sizesFitBlock(const _Dimage& image, size_t channelBytes)
{
    if (image.height < 0 || image.capacity < 0 || image.width > image.paddedWidth)
        return false;
    const uint64_t bytes = uint64_t(image.paddedWidth) * uint64_t(image.height) * 4 * channelBytes;
    return bytes <= uint64_t(image.capacity);
}

template <typename Channel>
void applyAlpha(_Dimage& image, uint32_t full)
{
    // An opacity outside 0 to 1 (or none at all) would wrap the channel.
    const float opacity = image.opacity > 0.0f ? std::min(image.opacity, 1.0f) : 0.0f;
    const uint32_t a = static_cast<uint32_t>(opacity * static_cast<float>(full));
    const bool png = isPngName(image.fileName);
    auto* block = static_cast<Channel*>(image.pixels);
    const uint32_t w = image.width;
    const uint32_t h = static_cast<uint32_t>(image.height);
    for (uint32_t y = 0; y < h; ++y) {
        Channel* row = block + static_cast<size_t>(y) * image.paddedWidth * 4;
        for (uint32_t x = 0; x < w; ++x) {
            Channel* p = row + static_cast<size_t>(x) * 4;
            if (image.powerOfTwo && (x == 0 || y == 0 || x == w - 1 || y == h - 1))
                p[3] = 0;
            else if (image.colorKeyOn && p[0] == image.colorKey[0] && p[1] == image.colorKey[1] &&
                     p[2] == image.colorKey[2])
                p[3] = 0;
            else if (png)
                p[3] = static_cast<Channel>(std::min<uint32_t>(p[3], a));
            else
                p[3] = static_cast<Channel>(a);
        }
    }
}

void dropPixels(_Dimage& image)
{
    TqMemFree(&image.pixels);
    image.capacity = 0;
    image.loaded = 0;
}

// 0 when the file's header asks for no more than one read may cost, else
// 1 (logged). The header is read alone first, so that nothing is allocated
// for a size the file cannot have.
int headerAffordable(MagickJob& read, const char* fileName)
{
    const PngHeader png = pngHeader(fileName);
    if (png == PngHeader::NotPng || png == PngHeader::Fine) {
        Image* header = read.ping();
        read.report();
        if (!header)
            return 1;
        const bool ok = affordable(header->columns, header->rows);
        DestroyImageList(header);
        if (ok)
            return 0;
    }
    TqErrLogNum(TqDispErrID(), kAlertImageTooCostly, fileName, 0);
    return 1;
}

// For a size question, which reads the header alone: a PNG whose chunks do
// not hold together is refused (logged), since even a ping allocates what
// their lengths claim.
bool pngRefusedLogged(const char* fileName)
{
    if (pngHeader(fileName) != PngHeader::Broken)
        return false;
    TqErrLogNum(TqDispErrID(), kAlertImageTooCostly, fileName, 0);
    return true;
}

// Steps 5 to 9 of a load: the file is readable and its status is new.
int readInto(int scaleToMax, _Dimage& image)
{
    MagickJob read;
    if (!read.name(image.fileName))
        return 1;
    // Only the first picture of a file is used: the others are not decoded.
    read.info->number_scenes = 1;
    if (headerAffordable(read, image.fileName) != 0)
        return 1;
    read.image = read.read();
    read.report();
    if (!read.image)
        return 1;

    const size_t maxSide = scaleToMax ? static_cast<size_t>(YkGLMaxTextureSize()) : 0;
    size_t cols = read.image->columns;
    size_t rows = read.image->rows;
    size_t sw = 0, sh = 0;
    if (output::imageFitSize(cols, rows, maxSide, &sw, &sh)) {
        Image* scaled = ScaleImage(read.image, sw, sh, read.exception);
        read.report();
        if (!scaled)
            return 1;
        DestroyImage(read.image);
        read.image = scaled;
        cols = scaled->columns;
        rows = scaled->rows;
    }

    // The header's size is the file's word: it has to fit the record.
    constexpr size_t kMaxSide = static_cast<size_t>(std::numeric_limits<int32_t>::max());
    if (cols == 0 || rows == 0 || cols > kMaxSide || rows > kMaxSide)
        return 1;
    if (diImageSet(&image, GL_RGBA, static_cast<int>(rows), static_cast<int>(cols)) != 0)
        return 1;
    image.glType = GL_UNSIGNED_BYTE;

    auto* block = static_cast<uint8_t*>(image.pixels);
    for (size_t y = 0; y < rows; ++y) {
        const PixelPacket* p = GetAuthenticPixels(read.image, 0, static_cast<ssize_t>(y), cols, 1, read.exception);
        if (!p) {
            read.report();
            return 1;
        }
        uint8_t* out = block + (rows - 1 - y) * image.paddedWidth * 4;
        for (size_t x = 0; x < cols; ++x, ++p, out += 4) {
            out[0] = ScaleQuantumToChar(GetPixelRed(p));
            out[1] = ScaleQuantumToChar(GetPixelGreen(p));
            out[2] = ScaleQuantumToChar(GetPixelBlue(p));
            out[3] = static_cast<uint8_t>(255 - ScaleQuantumToChar(GetPixelOpacity(p)));
        }
    }
    diImageAlpha(&image);
    return 0;
}

}  // namespace

bool output::imageFitSize(size_t cols, size_t rows, size_t maxSide, size_t* width, size_t* height)
{
    if (maxSide == 0 || !width || !height)
        return false;
    const bool wide = cols > rows;
    if ((wide && cols <= maxSide) || (!wide && rows <= maxSide))
        return false;
    size_t w = maxSide, h = maxSide;
    if (wide)
        h = static_cast<size_t>(static_cast<double>(maxSide) / cols * rows);
    else
        w = static_cast<size_t>(static_cast<double>(maxSide) / rows * cols);
    // A sliver of an image still keeps one pixel across.
    *width = std::max<size_t>(w, 1);
    *height = std::max<size_t>(h, 1);
    return true;
}

int diImageLoad(int scaleToMax, _Dimage* image)
{
    if (!image)
        return 1;
    startImageLibrary();
    if (TgDspPtrs.isHostImage && TgDspPtrs.hostImageLoad && TgDspPtrs.isHostImage(image->fileName) == 1) {
        const int r = TgDspPtrs.hostImageLoad(scaleToMax, image);
        diImageAlpha(image);
        return r;
    }
    struct tqstat status = {};
    if (access(image->fileName, R_OK) != 0 || tqstat(image->fileName, &status) != 0) {
        logMissingImage(image->fileName);
        return 2;
    }
    if (image->loaded && status.size == image->status.size && status.mtime == image->status.mtime)
        return 0;
    image->status = status;
    const int r = readInto(scaleToMax, *image);
    if (r != 0)
        dropPixels(*image);
    return r;
}

int diImageSet(_Dimage* image, uint32_t glFormat, int height, int width)
{
    if (!image || height < 0 || width < 0)
        return 1;
    image->glFormat = glFormat;
    image->width = static_cast<uint32_t>(width);
    image->height = height;
    const uint64_t pw = image->powerOfTwo ? powerOfTwoAbove(image->width) : image->width;
    const uint64_t ph = image->powerOfTwo ? powerOfTwoAbove(static_cast<uint32_t>(height)) : static_cast<uint64_t>(height);
    // The capacity is a 32-bit count of bytes: a larger block is refused
    // rather than wrapped.
    const uint64_t bytes = pw * ph * 4;
    if (pw > UINT32_MAX || ph > UINT32_MAX || bytes > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
        return 1;
    image->paddedWidth = static_cast<uint32_t>(pw);
    image->paddedHeight = static_cast<uint32_t>(ph);
    if (static_cast<int64_t>(bytes) > image->capacity || !image->pixels) {
        // TqMemResize answers a null block as a new one; keep a byte at least.
        if (TqMemResize(std::max<size_t>(bytes, 1), &image->pixels) != 0)
            return 1;
        image->capacity = static_cast<int32_t>(bytes);
    }
    std::memset(image->pixels, 0, bytes);
    image->loaded = 1;
    return 0;
}

void diImageAlpha(_Dimage* image)
{
    if (!image || !image->loaded || !image->pixels)
        return;
    if (image->glType == GL_UNSIGNED_BYTE) {
        if (sizesFitBlock(*image, sizeof(uint8_t)))
            applyAlpha<uint8_t>(*image, 255);
    } else if (sizesFitBlock(*image, sizeof(uint16_t))) {
        applyAlpha<uint16_t>(*image, 65535);
    }
}

int diImageSize(const char* fileName, int* width, int* height)
{
    if (!fileName || !width || !height)
        return 1;
    if (TgDspPtrs.isHostImage && TgDspPtrs.hostImageSize && TgDspPtrs.isHostImage(fileName) != 0)
        return TgDspPtrs.hostImageSize(fileName, height, width);
    FILE* file = nullptr;
    if (TqFileOpen(&file, fileName, "rb") != 0 || !file) {
        TqErrLogSys(fileName, "", 0);
        return 1;
    }
    std::fclose(file);
    startImageLibrary();
    MagickJob read;
    if (!read.name(fileName))
        return 1;
    if (pngRefusedLogged(fileName))
        return 1;
    read.image = read.ping();
    read.report();
    constexpr size_t kMaxSide = static_cast<size_t>(std::numeric_limits<int>::max());
    if (!read.image || read.image->columns > kMaxSide || read.image->rows > kMaxSide)
        return 1;
    *width = static_cast<int>(read.image->columns);
    *height = static_cast<int>(read.image->rows);
    return 0;
}

bool output::imageFileReadable(const char* path, const char* format)
{
    if (!path || !format)
        return false;
    startImageLibrary();
    MagickJob read;
    if (!read.name(path, format))
        return false;
    read.info->number_scenes = 1;
    read.image = read.ping();
    return read.image && read.image->columns > 0 && read.image->rows > 0;
}

int diImageSave(const char* fileName, int width, int height, void* pixels)
{
    if (!fileName || !pixels || width <= 0 || height <= 0)
        return 1;
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    void* row = nullptr;
    if (TqMemAlloc(rowBytes + 1, &row) != 0 || !row)
        return 1;
    // The image library wants the top row first; the caller's block keeps
    // that order afterwards, as callers of this function expect.
    auto* block = static_cast<uint8_t*>(pixels);
    for (int i = 0; i < height / 2; ++i) {
        uint8_t* a = block + static_cast<size_t>(i) * rowBytes;
        uint8_t* b = block + static_cast<size_t>(height - 1 - i) * rowBytes;
        std::memcpy(row, a, rowBytes);
        std::memcpy(a, b, rowBytes);
        std::memcpy(b, row, rowBytes);
    }
    TqMemFree(&row);

    if (!imageFormat(fileName))
        return 1;
    startImageLibrary();
    MagickJob job;
    job.image = ConstituteImage(static_cast<size_t>(width), static_cast<size_t>(height), "RGBA", CharPixel, block,
                                job.exception);
    job.report();
    if (!job.image)
        return 1;
    // A name the image library took would go through its own expansions
    // (scene numbers for "%d", "%%" for "%", bad UTF-8 replaced) and another
    // file would be written.
    std::FILE* file = nullptr;
    if (!openForLibrary(fileName, "wb", job.info, &file))
        return 1;
    CopyMagickString(job.image->filename, job.info->filename, MaxTextExtent);
    const MagickBooleanType written = WriteImage(job.info, job.image);
    job.info->file = nullptr;
    CatchException(&job.image->exception);
    // A write the disk could not take may show only at the close; what is
    // left of a failed write is no image.
    const bool whole = std::ferror(file) == 0;
    if (std::fclose(file) != 0 || !whole || written != MagickTrue) {
        std::remove(fileName);
        return 1;
    }
    return 0;
}

int diImgArrayLoad(const char* fileName, int* width, int* height, uint8_t*** array)
{
    if (!fileName || !width || !height)
        return 1;
    if (TgDspPtrs.isHostImage && TgDspPtrs.hostImageArrayLoad && TgDspPtrs.isHostImage(fileName) != 0)
        return TgDspPtrs.hostImageArrayLoad(fileName, width, height, array);
    if (access(fileName, R_OK) != 0) {
        TqErrLogSys(fileName, "", 0);
        return 1;
    }
    startImageLibrary();
    MagickJob read;
    if (!read.name(fileName))
        return 1;
    // A size question reads the header only; a read costs no more than a
    // load may.
    read.info->number_scenes = 1;
    if (array ? headerAffordable(read, fileName) != 0 : pngRefusedLogged(fileName))
        return 1;
    read.image = array ? read.read() : read.ping();
    read.report();
    constexpr size_t kMaxSide = static_cast<size_t>(std::numeric_limits<int>::max());
    if (!read.image || read.image->columns > kMaxSide || read.image->rows > kMaxSide)
        return 1;
    const size_t cols = read.image->columns, rows = read.image->rows;
    *width = static_cast<int>(cols);
    *height = static_cast<int>(rows);
    if (!array)
        return 0;
    void** grid = nullptr;
    const int allocated = Tq2DArrAlloc(1, static_cast<int>(rows), static_cast<int>(cols), &grid);
    if (allocated != 0)
        return allocated;
    bool whole = TransformImageColorspace(read.image, GRAYColorspace) == MagickTrue;
    for (size_t y = 0; whole && y < rows; ++y) {
        const PixelPacket* p = GetVirtualPixels(read.image, 0, static_cast<ssize_t>(y), cols, 1, read.exception);
        if (!p) {
            whole = false;
            break;
        }
        auto* out = static_cast<uint8_t*>(grid[y]);
        for (size_t x = 0; x < cols; ++x)
            out[x] = ScaleQuantumToChar(GetPixelGray(p + x));
    }
    read.report();
    if (!whole) {
        Tq2DArrFree(&grid);
        return 1;
    }
    *array = reinterpret_cast<uint8_t**>(grid);
    return 0;
}

int diImageClipPixelData(int sourceWidth, int sourceHeight, const void* source, int width, int height, void** out)
{
    if (!out || width < 0 || height < 0 || sourceWidth < 0 || sourceHeight < 0 || (!source && sourceWidth && sourceHeight))
        return 1;
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4 + 1;
    void* block = nullptr;
    const int allocated = TqMemAlloc(bytes, &block);
    if (allocated != 0)
        return allocated;
    std::memset(block, 0, bytes);
    // Only what lies inside the source is copied: a clip larger than the
    // source in either direction keeps zeros there.
    const int rows = std::min(height, sourceHeight);
    const size_t rowBytes = static_cast<size_t>(std::min(width, sourceWidth)) * 4;
    for (int y = 0; y < rows; ++y)
        std::memcpy(static_cast<uint8_t*>(block) + static_cast<size_t>(y) * width * 4,
                    static_cast<const uint8_t*>(source) + static_cast<size_t>(y) * sourceWidth * 4, rowBytes);
    *out = block;
    return 0;
}

int diImageFileExists(const char* fileName)
{
    if (TqStrIsBlank(fileName))
        return 0;
    int result = 0;
    try {
        auto& known = knownImageFiles();
        if (known.count(fileName))
            return 1;
        if (access(fileName, F_OK) == 0) {
            result = 1;
            known.insert(fileName);
        }
    } catch (...) {
    }
    return result;
}

void diImageFileListClear()
{
    knownImageFiles().clear();
}

int logMissingImage(const char* fileName)
{
    if (!fileName)
        return 0;
    const double now = TqTime();
    for (int i = 0; i < missingImageCount; ++i) {
        MissingImage& entry = missingImageLog[i];
        if (!TqStrSame(entry.name.c_str(), fileName))
            continue;
        if (now < entry.time + kMissingLogInterval)
            return 0;
        entry.time = now;
        TqErrLogSys(fileName, "", 0);
        return 1;
    }
    if (missingImageCount == kMissingLogEntries) {
        std::rotate(missingImageLog, missingImageLog + 1, missingImageLog + kMissingLogEntries);
        --missingImageCount;
    }
    try {
        MissingImage& entry = missingImageLog[missingImageCount];
        entry.name = fileName;
        entry.time = now;
        ++missingImageCount;
    } catch (const std::bad_alloc&) {
        // Reported all the same, only not remembered.
    }
    TqErrLogSys(fileName, "", 0);
    return 1;
}

namespace output {

bool openImageFile(const char* fileName, _ImageInfo* info, std::FILE** file)
{
    return openForLibrary(fileName, "rb", info, file);
}

bool imageAffordable(unsigned long columns, unsigned long rows)
{
    return affordable(columns, rows);
}

}  // namespace output
