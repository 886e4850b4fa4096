// Image files written for tests through the image library, from RGBA rows
// given top row first. Header only: the programs that use it link the image
// library themselves.
#pragma once

#include <magick/MagickCore.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace morvel::test {

// Writes width x height RGBA pixels as the format that the name's extension
// says; true when the file was written.
inline bool writeImageFile(const std::string& name, int width, int height, const std::vector<uint8_t>& rgba)
{
    if (IsMagickCoreInstantiated() == MagickFalse)
        MagickCoreGenesis(nullptr, MagickFalse);
    ExceptionInfo* exception = AcquireExceptionInfo();
    Image* image = ConstituteImage(width, height, "RGBA", CharPixel, rgba.data(), exception);
    bool ok = false;
    if (image) {
        ImageInfo* info = CloneImageInfo(nullptr);
        // Explicit format and path: the test's names may look like commands.
        const std::string ext = name.substr(name.rfind('.') + 1);
        std::snprintf(image->filename, sizeof image->filename, "%s:./%s", ext.c_str(), name.c_str());
        ok = WriteImage(info, image) == MagickTrue;
        DestroyImageInfo(info);
        DestroyImage(image);
    }
    DestroyExceptionInfo(exception);
    return ok;
}

// An image of four quadrants: top left, top right, bottom left, bottom right.
inline std::vector<uint8_t> quadrants(int width, int height, const uint8_t (&colours)[4][4])
{
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int q = (y < height / 2 ? 0 : 2) + (x < width / 2 ? 0 : 1);
            for (int c = 0; c < 4; ++c)
                rgba[(static_cast<size_t>(y) * width + x) * 4 + c] = colours[q][c];
        }
    return rgba;
}

// A well-formed PNG whose header claims width x height pixels of the given
// bit depth and colour type, but whose pixel data is a few stored zero
// bytes: the file a hostile host or document hands over to make the reader
// allocate for a picture that is not there. padding adds a private
// ancillary chunk of that many bytes, for a file of a chosen size.
inline std::vector<uint8_t> hostilePng(uint32_t width, uint32_t height, uint8_t bitDepth, uint8_t colourType,
                                       size_t padding = 0)
{
    auto crc32 = [](const uint8_t* p, size_t n) {
        uint32_t c = 0xFFFFFFFFu;
        for (size_t i = 0; i < n; ++i) {
            c ^= p[i];
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
        return c ^ 0xFFFFFFFFu;
    };
    auto be32 = [](std::vector<uint8_t>& out, uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<uint8_t>(v >> shift));
    };
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
        be32(png, static_cast<uint32_t>(data.size()));
        const size_t start = png.size();
        png.insert(png.end(), type, type + 4);
        png.insert(png.end(), data.begin(), data.end());
        be32(png, crc32(png.data() + start, png.size() - start));
    };
    std::vector<uint8_t> ihdr;
    be32(ihdr, width);
    be32(ihdr, height);
    ihdr.insert(ihdr.end(), {bitDepth, colourType, 0, 0, 0});
    chunk("IHDR", ihdr);
    if (padding)
        chunk("prIv", std::vector<uint8_t>(padding, 0));
    // A zlib stream of one stored block of 16 zero bytes.
    std::vector<uint8_t> idat = {0x78, 0x01, 0x01, 16, 0, 0xEF, 0xFF};
    idat.insert(idat.end(), 16, 0);
    be32(idat, 0x00100001u);  // Adler-32 of 16 zero bytes
    chunk("IDAT", idat);
    chunk("IEND", {});
    return png;
}

} // namespace morvel::test
