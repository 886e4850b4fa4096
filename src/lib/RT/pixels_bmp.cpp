// 24-bit BMP files: the writer of the off-screen dumps, the texture dump and
// the raster plots.
#include <morvel/disp/image_buffer.h>

#include <cstdio>
#include <vector>

#include <morvel/core.h>

#include "rt_internal.h"

namespace {

constexpr uint32_t kHeaderBytes = 54;
constexpr uint32_t kInfoBytes = 40;
constexpr uint32_t kPixelsPerMetre = 3780;  // 96 dpi

void put16(std::vector<uint8_t>& b, uint32_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& b, uint32_t v)
{
    put16(b, v & 0xFFFFu);
    put16(b, v >> 16);
}

}  // namespace

namespace rt {

int writeBmp24(const char* fileName, int width, int height, uint32_t pixelsPerMetre, const BmpRowFill& fill)
{
    if (width < 0 || height < 0 || !fileName)
        return 1;
    // Rows are padded to 4 bytes (3 w + w mod 4) and stored bottom row first.
    const uint64_t row = static_cast<uint64_t>(width) * 3u + static_cast<uint64_t>(width % 4);
    const uint64_t image = row * static_cast<uint64_t>(height);
    if (image > 0x7FFFFFFFu - kHeaderBytes)
        return 1;

    std::vector<uint8_t> header;
    header.push_back('B');
    header.push_back('M');
    put32(header, static_cast<uint32_t>(kHeaderBytes + image));
    put32(header, 0);
    put32(header, kHeaderBytes);
    put32(header, kInfoBytes);
    put32(header, static_cast<uint32_t>(width));
    put32(header, static_cast<uint32_t>(height));
    put16(header, 1);
    put16(header, 24);
    put32(header, 0);  // no compression
    put32(header, 0);  // image size: may be 0 for uncompressed rows
    put32(header, pixelsPerMetre);
    put32(header, pixelsPerMetre);
    put32(header, 0);
    put32(header, 0);

    std::FILE* file = nullptr;
    if (TqFileOpen(&file, fileName, "wb") != 0 || !file)
        return 1;
    bool ok = std::fwrite(header.data(), 1, header.size(), file) == header.size();
    std::vector<uint8_t> line(static_cast<size_t>(row), 0);
    for (int y = 0; fill && ok && y < height; ++y) {
        fill(y, line.data());
        ok = std::fwrite(line.data(), 1, line.size(), file) == line.size();
    }
    // A write that fails (a full disk) is a failure even when only the
    // close finds it.
    ok = std::fclose(file) == 0 && ok;
    return ok ? 0 : 1;
}

}  // namespace rt

int diOSRPixels2Bmp(int width, int height, const uint8_t* rgba, const char* fileName)
{
    if (!rgba)
        return 0;
    return rt::writeBmp24(fileName, width, height, kPixelsPerMetre, [&](int y, uint8_t* bgr) {
        const uint8_t* src = rgba + static_cast<size_t>(y) * static_cast<size_t>(width) * 4u;
        for (int x = 0; x < width; ++x) {
            bgr[static_cast<size_t>(x) * 3u] = src[x * 4 + 2];
            bgr[static_cast<size_t>(x) * 3u + 1] = src[x * 4 + 1];
            bgr[static_cast<size_t>(x) * 3u + 2] = src[x * 4];
        }
    });
}
