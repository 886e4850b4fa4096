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

} // namespace morvel::test
