// Writes the seed images of the image target: small BMP, PNG and JPEG
// files of a few kinds (alpha, grey, palette, one pixel, odd sizes).
// Run it from the build with the corpus folder as its argument; the files
// it wrote are committed, so the fuzz runs never need it.
#include <magick/MagickCore.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

bool write(const std::string& folder, const char* name, int width, int height, const char* type)
{
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
            p[0] = uint8_t(x * 255 / std::max(width - 1, 1));
            p[1] = uint8_t(y * 255 / std::max(height - 1, 1));
            p[2] = uint8_t((x + y) & 1 ? 200 : 40);
            p[3] = uint8_t(x < width / 2 ? 255 : 90);
        }
    ExceptionInfo* exception = AcquireExceptionInfo();
    Image* image = ConstituteImage(width, height, "RGBA", CharPixel, rgba.data(), exception);
    bool ok = false;
    if (image) {
        ImageInfo* info = CloneImageInfo(nullptr);
        if (type)
            SetImageType(image, type[0] == 'g' ? GrayscaleType : PaletteType);
        info->quality = 50;
        std::snprintf(image->filename, sizeof image->filename, "%s/%s", folder.c_str(), name);
        // No metadata: the seeds stay small.
        StripImage(image);
        ok = WriteImage(info, image) == MagickTrue;
        DestroyImageInfo(info);
        DestroyImage(image);
    }
    DestroyExceptionInfo(exception);
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s corpus-folder\n", argv[0]);
        return 2;
    }
    MagickCoreGenesis(argv[0], MagickFalse);
    const std::string folder = argv[1];
    bool ok = true;
    ok &= write(folder, "rgba.png", 7, 5, nullptr);
    ok &= write(folder, "grey.png", 4, 4, "grey");
    ok &= write(folder, "palette.png", 5, 3, "palette");
    ok &= write(folder, "pixel.png", 1, 1, nullptr);
    ok &= write(folder, "rgba.bmp", 6, 3, nullptr);
    ok &= write(folder, "palette.bmp", 4, 5, "palette");
    ok &= write(folder, "pixel.bmp", 1, 1, nullptr);
    ok &= write(folder, "colour.jpg", 8, 6, nullptr);
    ok &= write(folder, "grey.jpg", 9, 9, "grey");
    ok &= write(folder, "pixel.jpg", 1, 1, nullptr);
    MagickCoreTerminus();
    return ok ? 0 : 1;
}
