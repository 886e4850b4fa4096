// Off-screen pictures and depth grids written to files.
#include <morvel/disp/osr.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <locale.h>

#include <morvel/core.h>
#include <morvel/disp/image_buffer.h>
#include <morvel/disp/images.h>

#include "output/osr_internal.h"

namespace {

// Renders through `render`, optionally grey-scales, writes and frees.
template <typename Render>
int dumpToFile(int width, int height, bool grey, const char* fileName, Render render)
{
    // Stays null when the render refuses before allocating; a render that fails later still leaves
    // a cleared block here, so the free below must not depend on the result.
    uint8_t* pixels = nullptr;
    int result = render(&pixels);
    if (result == 0 && grey)
        diPixelEffect_GreyScale(width, height, pixels);
    if (result == 0)
        result = diOSRPixels2File(width, height, pixels, fileName);
    TqMemFree(reinterpret_cast<void**>(&pixels));
    return result;
}

}  // namespace

int diOSRScreen2File(int width, int height, int zoomFirst, int withBackground, const char* fileName)
{
    // The 0 is zoomAll: the only zoom is the one zoomFirst asks for, made before the reference
    // view is saved, so tiled and untiled renders start from the same view.
    return dumpToFile(width, height, false, fileName, [&](uint8_t** pixels) {
        return diOSRScreen2Pixels(width, height, zoomFirst, 0, withBackground, pixels);
    });
}

int diOSRScreenGrayScale2File(int width, int height, int zoomFirst, int withBackground, const char* fileName)
{
    return dumpToFile(width, height, true, fileName, [&](uint8_t** pixels) {
        return diOSRScreen2Pixels(width, height, zoomFirst, 0, withBackground, pixels);
    });
}

int diOSRWireObj2File(int width, int height, const float area[4], int withBackground, int standardView,
                      int zoomAll, const TsTqList* objectList, const char* fileName)
{
    // One object record that cannot be read makes the result non-zero, so no file is written even
    // if the other objects were drawn.
    return dumpToFile(width, height, false, fileName, [&](uint8_t** pixels) {
        return diOSRWireObj2Pixels(width, height, area, withBackground, standardView, zoomAll, objectList, pixels);
    });
}

int diOSRPixels2File(int width, int height, uint8_t* pixels, const char* fileName)
{
    if (!fileName)
        return 1;
    // The last dot of the whole path decides: "a.v2.bmp" gives ".bmp", while "out.d/a" gives
    // ".d/a" and goes to diImageSave.
    const char* dot = std::strrchr(fileName, '.');
    if (dot && TqStrcmp(dot, ".bmp") == 0)
        return diOSRPixels2Bmp(width, height, pixels, fileName);
    return diImageSave(fileName, width, height, pixels);
}

void diOSRDepth2Bmp(int width, int height, const _Dlimit3* box, const float* depth, const char* fileName)
{
    // Four bytes a pixel plus 4 spare, so 100 x 50 asks for 20,004; 0 means an empty or too large
    // image.
    const uint64_t bytes = osr::blockBytes(width, height, 4);
    if (bytes == 0 || !box || !depth)
        return;
    void* pixels = nullptr;
    if (TqMemAlloc(size_t(bytes), &pixels) != 0)
        return;
    // Writes all four bytes of each pixel, so the block needs no clearing first.
    diPixelEffect_Depth2Color(width, height, box, depth, static_cast<uint8_t*>(pixels));
    diOSRPixels2Bmp(width, height, static_cast<const uint8_t*>(pixels), fileName);
    TqMemFree(&pixels);
}

void diOSRDepth2file(int width, int height, double step, const _Dlimit3* box, const float* depth, const char* path)
{
    if (width < 1 || height < 1 || !box || !depth || !path)
        return;
    std::FILE* file = nullptr;
    if (TqFileOpen(&file, path, "w") != 0 || !file)
        return;
    // Numbers are written with a decimal point whatever the host's locale.
    const locale_t c = newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
    // uselocale switches the calling thread only; if newlocale failed, the locale stays as it was.
    const locale_t previous = c ? uselocale(c) : locale_t(0);
    bool ok = true;
    // One line per point, x running fastest: with xmin 10 and step 0.5, i = 3 writes 11.5. The
    // first failed write ends both loops.
    for (int j = 0; ok && j < height; ++j)
        for (int i = 0; ok && i < width; ++i)
            ok = std::fprintf(file, "%f %f %f\n", double(box->xmin) + i * step, double(box->ymin) + j * step,
                              double(depth[size_t(j) * size_t(width) + size_t(i)])) > 0;
    std::fclose(file);
    if (c) {
        // The thread must leave the locale before it is freed.
        uselocale(previous);
        freelocale(c);
    }
}
