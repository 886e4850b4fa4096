// Device-independent bitmaps and logical palettes. Handles are checked
// against the live ones, as the device contexts are.
#include "platform_internal.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Keeps bitmaps and palettes as heap records whose addresses serve as the handles. Creation checks
// the arguments, copies the caller's arrays and enters the new address in a list of live handles,
// one list for bitmaps and one for palettes. Reading and deleting look the handle up there before
// touching the record, so null and unlisted addresses are turned away. A record stays valid until
// its delete call takes it off the list and frees it.
struct PlBitmap {
    int width = 0, height = 0, bitsPerPixel = 0;
    std::vector<uint8_t> rgba;
    std::vector<PlPaletteEntry> colours;
};

struct PlPalette {
    std::vector<PlPaletteEntry> entries;
};

namespace {

template <typename T>
std::vector<T*>& live()
{
    // Made on first use, once for each T, and not destroyed at exit, so handles can still be
    // checked while static objects are being torn down.
    static auto* handles = new std::vector<T*>; // lives with the process
    return *handles;
}

template <typename T>
bool isLive(const T* p)
{
    // Compares addresses only; p itself is not dereferenced, so a pointer to freed memory can be
    // asked about.
    const auto& v = live<T>();
    return p && std::find(v.begin(), v.end(), p) != v.end();
}

template <typename T>
int release(T* p)
{
    if (!isLive(p))
        return morvel::platform::fail(1, "not a live handle");
    auto& v = live<T>();
    // Off the list before the delete, so the list holds no address of a freed record.
    v.erase(std::remove(v.begin(), v.end(), p), v.end());
    delete p;
    return 0;
}

} // namespace

HBITMAP PlBitmapCreate(int width, int height, int bitsPerPixel, const uint8_t* rgba, const PlPaletteEntry* colours,
                       int colourCount)
{
    if (width <= 0 || height <= 0 || !rgba || colourCount < 0 || colourCount > kPlPaletteEntries ||
        (colourCount > 0 && !colours))
        return morvel::platform::fail<HBITMAP>(nullptr, "bitmap size or colour table refused");
    auto* b = new PlBitmap;
    b->width = width;
    b->height = height;
    b->bitsPerPixel = bitsPerPixel;
    // Four bytes a pixel whatever bitsPerPixel says, which is only stored. The casts keep the
    // product out of int: 640 x 480 copies 1228800 bytes.
    b->rgba.assign(rgba, rgba + size_t(width) * size_t(height) * 4);
    b->colours.assign(colours, colours + colourCount);
    live<PlBitmap>().push_back(b);
    return b;
}

int PlBitmapInfo(HBITMAP bitmap, int* width, int* height, int* bitsPerPixel)
{
    if (!isLive(bitmap))
        return 1;
    if (width)
        *width = bitmap->width;
    if (height)
        *height = bitmap->height;
    if (bitsPerPixel)
        *bitsPerPixel = bitmap->bitsPerPixel;
    return 0;
}

// Returns the full count even when fewer entries were copied: with 16 colours and a capacity of 4,
// four are written and 16 comes back. A null out therefore just asks for the size.
int PlBitmapColorTable(HBITMAP bitmap, PlPaletteEntry* out, int capacity)
{
    if (!isLive(bitmap))
        return 0;
    const int n = int(bitmap->colours.size());
    for (int i = 0; out && i < n && i < capacity; ++i)
        out[i] = bitmap->colours[size_t(i)];
    return n;
}

// The pointer leads into the record's own storage and dangles once the bitmap is deleted.
const uint8_t* PlBitmapPixels(HBITMAP bitmap)
{
    return isLive(bitmap) ? bitmap->rgba.data() : nullptr;
}

int PlBitmapDelete(HBITMAP bitmap)
{
    return release(bitmap);
}

HPALETTE PlPaletteCreate(const PlPaletteEntry* entries, int count)
{
    if (!entries || count < 1 || count > kPlPaletteEntries)
        return morvel::platform::fail<HPALETTE>(nullptr, "palette size refused");
    auto* p = new PlPalette;
    p->entries.assign(entries, entries + count);
    live<PlPalette>().push_back(p);
    return p;
}

HPALETTE PlPaletteCreateHalftone()
{
    std::vector<PlPaletteEntry> e(kPlPaletteEntries);
    int i = 0;
    // A 6 x 6 x 6 colour cube in steps of 51, blue running fastest, so a colour sits at 36r + 6g +
    // b. For r, g, b = 1, 2, 3 that is entry 51, holding (51, 102, 153).
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                e[size_t(i++)] = {uint8_t(r * 51), uint8_t(g * 51), uint8_t(b * 51), 0};
    // The entries after the 216 cube colours become a grey ramp. Dividing by their number less one
    // makes the first black and the last 255.
    for (int k = 0; i < kPlPaletteEntries; ++i, ++k) {
        const uint8_t grey = uint8_t(k * 255 / (kPlPaletteEntries - 216 - 1));
        e[size_t(i)] = {grey, grey, grey, 0};
    }
    return PlPaletteCreate(e.data(), kPlPaletteEntries);
}

int PlPaletteEntries(HPALETTE palette, PlPaletteEntry* out, int capacity)
{
    if (!isLive(palette))
        return 0;
    const int n = int(palette->entries.size());
    for (int i = 0; out && i < n && i < capacity; ++i)
        out[i] = palette->entries[size_t(i)];
    return n;
}

int PlPaletteDelete(HPALETTE palette)
{
    return release(palette);
}
