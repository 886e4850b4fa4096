// A BMP file as a bitmap and palette for the background of a plot.
#include <morvel/disp/plot_devices.h>

#include <magick/MagickCore.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

#include "output/raster_internal.h"

namespace {

constexpr int kPaletteBits = 8;

// Owns what the load acquires, so each early return releases it. The members that may never be
// filled start null and are tested before release.
struct Read {
    ImageInfo* info = CloneImageInfo(nullptr);
    ExceptionInfo* exception = AcquireExceptionInfo();
    Image* image = nullptr;
    std::FILE* file = nullptr;
    ~Read()
    {
        if (image)
            DestroyImageList(image);
        // The stream belongs to this struct: the info gives up its pointer first, and the stream
        // is closed once, at the end.
        info->file = nullptr;
        DestroyImageInfo(info);
        DestroyExceptionInfo(exception);
        if (file)
            std::fclose(file);
    }
};

bool isBmpName(const char* path)
{
    const size_t n = std::strlen(path);
    // Needs at least one character before the extension: "a.bmp" passes and ".bmp" alone does not,
    // in any case of letters.
    return n > 4 && strcasecmp(path + n - 4, ".bmp") == 0;
}

// Bits per pixel of a picture read with its colour map: the smallest
// palette width that holds its colours.
int paletteBits(size_t colours)
{
    return colours <= 2 ? 1 : colours <= 16 ? 4 : 8;
}

}  // namespace

// Checks the size from the header, reads the picture as RGBA with its colour table when it has
// one, applies the window colour and the scaling, then builds the bitmap and its palette. Answers
// 0 with both handles set, or 1.
int diPlotBmpLoad(const char* path, HBITMAP* bitmap, HPALETTE* palette, int width, int height, int transparent)
{
    // Cleared before the checks, so a failed load leaves null handles rather than old ones.
    if (bitmap)
        *bitmap = nullptr;
    if (palette)
        *palette = nullptr;
    if (!path || !bitmap || !palette || width < 0 || height < 0 || !isBmpName(path))
        return 1;
    output::startImageLibrary();
    Read read;
    if (!output::openImageFile(path, read.info, &read.file))
        return 1;
    read.info->number_scenes = 1;
    // Pinging reads the attributes without the pixels, so an oversized picture is refused before
    // memory is spent on it.
    Image* header = PingImage(read.info, read.exception);
    if (!header)
        return 1;
    const bool affordable = output::imageAffordable(header->columns, header->rows);
    DestroyImageList(header);
    if (!affordable || !output::imageAffordable(width, height))
        return 1;
    // The ping has moved the stream forward, and the full read must begin at the start of the
    // file.
    std::rewind(read.file);
    read.image = ReadImage(read.info, read.exception);
    if (!read.image)
        return 1;
    // A picture without a usable colour map, or with more colours than a palette holds, is treated
    // as true colour with an empty table.
    const bool mapped = read.image->storage_class == PseudoClass && read.image->colors > 0 &&
                        read.image->colors <= size_t(kPlPaletteEntries) && read.image->colormap;
    std::vector<PlPaletteEntry> table;
    if (mapped)
        for (size_t i = 0; i < read.image->colors; ++i) {
            const PixelPacket& c = read.image->colormap[i];
            table.push_back({ScaleQuantumToChar(c.red), ScaleQuantumToChar(c.green), ScaleQuantumToChar(c.blue), 0});
        }
    // A table of 2 colours takes 1 bit, 3 to 16 take 4 and 17 or more take 8. Without a table the
    // alpha channel decides between 32 and 24.
    const int bits = mapped ? paletteBits(table.size()) : int(read.image->matte ? 32 : 24);
    size_t w = read.image->columns, h = read.image->rows;
    std::vector<uint8_t> rgba(w * h * 4);
    if (ExportImagePixels(read.image, 0, 0, w, h, "RGBA", CharPixel, rgba.data(), read.exception) != MagickTrue)
        return 1;
    if (transparent && !rgba.empty()) {
        // The window colour takes the first pixel's colour, in the table too.
        const uint8_t first[3] = {rgba[0], rgba[1], rgba[2]};
        for (size_t i = 0; i < rgba.size(); i += 4)
            if (std::memcmp(&rgba[i], first, 3) == 0)
                rgba[i] = rgba[i + 1] = rgba[i + 2] = 255;
        // The table must change along with the pixels, or their white would have no matching
        // entry.
        for (PlPaletteEntry& e : table)
            if (e.red == first[0] && e.green == first[1] && e.blue == first[2])
                e.red = e.green = e.blue = 255;
    }
    // A width or height of 0 keeps the picture's own, without keeping proportions: width 0 and
    // height 50 turn 100 x 80 into 100 x 50.
    if ((width && size_t(width) != w) || (height && size_t(height) != h)) {
        Image* whole = ConstituteImage(w, h, "RGBA", CharPixel, rgba.data(), read.exception);
        if (!whole)
            return 1;
        Image* scaled = ScaleImage(whole, width ? size_t(width) : w, height ? size_t(height) : h, read.exception);
        DestroyImage(whole);
        if (!scaled)
            return 1;
        w = scaled->columns;
        h = scaled->rows;
        // The buffer is resized to the scaled picture before the export fills it.
        rgba.assign(w * h * 4, 0);
        const MagickBooleanType out =
            ExportImagePixels(scaled, 0, 0, w, h, "RGBA", CharPixel, rgba.data(), read.exception);
        DestroyImage(scaled);
        if (out != MagickTrue)
            return 1;
    }
    HBITMAP b = PlBitmapCreate(int(w), int(h), bits, rgba.data(), table.data(), int(table.size()));
    if (!b)
        return 1;
    HPALETTE p = nullptr;
    if (bits > kPaletteBits) {
        p = PlPaletteCreateHalftone();
    } else {
        // The table is padded with black to a full palette, since the creation is told
        // kPlPaletteEntries entries.
        std::vector<PlPaletteEntry> entries(kPlPaletteEntries, PlPaletteEntry{0, 0, 0, 0});
        std::copy(table.begin(), table.end(), entries.begin());
        p = PlPaletteCreate(entries.data(), kPlPaletteEntries);
    }
    if (!p) {
        // The caller gets both handles or neither, so the finished bitmap is deleted when its
        // palette fails.
        PlBitmapDelete(b);
        return 1;
    }
    *bitmap = b;
    *palette = p;
    return 0;
}
