// Image files read through the library's image entry point, as the texture
// and background code read them: the format named by the file's extension
// (chosen here from the file's own signature), the size from its header,
// and the alpha rules of the record. The last byte of the input picks the
// record's options, so that the seeds stay plain image files.
#include <morvel/core.h>
#include <morvel/disp/images.h>

#include "fuzz_support.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char* extensionOf(const uint8_t* data, size_t size)
{
    auto starts = [&](const char* magic, size_t n) { return size >= n && std::memcmp(data, magic, n) == 0; };
    if (starts("BM", 2))
        return "bmp";
    if (starts("\x89PNG", 4))
        return "png";
    if (starts("\xff\xd8", 2))
        return "jpg";
    if (starts("GIF8", 4))
        return "gif";
    static const char* const others[] = {"bmp", "png", "jpg"};
    return others[size % 3];
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    morvel::fuzz::startLibrary(64, 64);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint8_t options = size ? data[size - 1] : 0;
    const std::string path = morvel::fuzz::scratchFolder() + "/image." + extensionOf(data, size);
    if (!morvel::fuzz::writeFile(path, data, size))
        return 0;
    morvel::fuzz::quietLog();

    int width = -1, height = -1;
    const bool sized = diImageSize(path.c_str(), &width, &height) == 0;
    if (sized)
        FUZZ_CHECK(width >= 0 && height >= 0);

    _Dimage image{};
    std::snprintf(image.fileName, sizeof image.fileName, "%s", path.c_str());
    image.powerOfTwo = options & 1;
    image.colorKeyOn = (options >> 1) & 1;
    image.opacity = (options & 8) ? 0.5f : 1.0f;
    image.colorKey[0] = image.colorKey[1] = image.colorKey[2] = options;
    const int scaleToMax = (options >> 2) & 1;
    const int r = diImageLoad(scaleToMax, &image);
    FUZZ_CHECK(r == 0 || r == 1);
    if (r == 0) {
        FUZZ_CHECK(image.loaded && image.pixels);
        FUZZ_CHECK(image.paddedWidth >= image.width && image.paddedHeight >= uint32_t(image.height));
        FUZZ_CHECK(int64_t(image.paddedWidth) * image.paddedHeight * 4 <= image.capacity);
        // The header's size is the picture's.
        if (sized && !scaleToMax)
            FUZZ_CHECK(int(image.width) == width && image.height == height);
        // Every pixel of the block is there to be read.
        const auto* bytes = static_cast<const volatile uint8_t*>(image.pixels);
        unsigned sum = 0;
        for (int64_t k = 0; k < int64_t(image.paddedWidth) * image.paddedHeight * 4; k += 61)
            sum += bytes[k];
        (void)sum;
        // Unchanged since the last load: left as it is.
        FUZZ_CHECK(diImageLoad(scaleToMax, &image) == 0);
        diImageAlpha(&image);
        // A host's record whose sizes outgrow its block: the alpha rules
        // stay inside what the block holds.
        if (options & 16) {
            image.width += options >> 5;
            image.height += options >> 6;
            diImageAlpha(&image);
        }
    } else {
        FUZZ_CHECK(!image.loaded && !image.pixels);
    }
    TqMemFree(&image.pixels);
    morvel::fuzz::quietLog();
    morvel::fuzz::checkHostContext();
    return 0;
}
