// The BMP loader of the metafile's background picture: uncompressed 1, 4, 8
// and 24-bit files, read with every size held to what the file holds.
#include <morvel/disp/plot_devices.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kFileHeader = 14;
constexpr uint32_t kMinInfoHeader = 40;
constexpr long kMaxFileBytes = 1L << 29;
constexpr int kPaletteEntries = 256;

uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool readAll(const char* path, std::vector<uint8_t>& out)
{
    FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f)
        return false;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    const long n = ok ? std::ftell(f) : -1;
    ok = ok && n > 0 && n <= kMaxFileBytes && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        out.resize(size_t(n));
        ok = std::fread(out.data(), 1, out.size(), f) == out.size();
    }
    std::fclose(f);
    return ok;
}

// The palette of a picture: its colour table, black beyond it, or for a
// picture of true colour a colour cube with greys.
void paletteOf(const DiPlotBitmap& b, DiPlotPalette& p)
{
    p.count = kPaletteEntries;
    std::memset(p.rgb, 0, sizeof p.rgb);
    if (b.dib.bitsPerPixel <= 8) {
        for (int i = 0; i < b.dib.colors; ++i) {
            p.rgb[3 * i] = b.table[4 * size_t(i) + 2];
            p.rgb[3 * i + 1] = b.table[4 * size_t(i) + 1];
            p.rgb[3 * i + 2] = b.table[4 * size_t(i)];
        }
        return;
    }
    int i = 0;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int bl = 0; bl < 6; ++bl, ++i) {
                p.rgb[3 * i] = uint8_t(r * 51);
                p.rgb[3 * i + 1] = uint8_t(g * 51);
                p.rgb[3 * i + 2] = uint8_t(bl * 51);
            }
    for (; i < kPaletteEntries; ++i)
        p.rgb[3 * i] = p.rgb[3 * i + 1] = p.rgb[3 * i + 2] = uint8_t((i - 216) * 255 / 39);
}

}  // namespace

int diPlotBmpLoad(const char* path, DiPlotBitmap** bitmap, DiPlotPalette** palette, int width, int height,
                  int transparent)
{
    if (!bitmap || !palette)
        return 1;
    *bitmap = nullptr;
    *palette = nullptr;
    // The file's own size only; the picture is placed, never made transparent.
    if (width != 0 || height != 0 || transparent != 0)
        return 1;
    std::vector<uint8_t> f;
    if (!readAll(path, f) || f.size() < kFileHeader + kMinInfoHeader || f[0] != 'B' || f[1] != 'M')
        return 1;
    const uint8_t* info = f.data() + kFileHeader;
    const uint32_t infoSize = le32(info), offBits = le32(f.data() + 10);
    const int32_t w = int32_t(le32(info + 4)), h = int32_t(le32(info + 8));
    const int bpp = info[14] | info[15] << 8;
    const uint32_t compression = le32(info + 16), used = le32(info + 32);
    if (infoSize < kMinInfoHeader || infoSize > f.size() - kFileHeader || compression != 0 || h <= 0)
        return 1;
    auto* b = new DiPlotBitmap;
    const int most = bpp <= 8 ? 1 << bpp : 0;
    const int colors = most == 0 ? 0 : used >= 1 && used <= uint32_t(most) ? int(used) : most;
    const size_t tableAt = kFileHeader + infoSize, tableBytes = size_t(colors) * 4;
    const uint64_t row = (uint64_t(w > 0 ? w : 0) * uint64_t(bpp) + 31) / 32 * 4;
    const uint64_t bits = row * uint64_t(h);
    const bool fits = w > 0 && (bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24) && tableAt + tableBytes <= f.size() &&
                      offBits <= f.size() && bits <= f.size() - offBits;
    if (!fits) {
        delete b;
        return 1;
    }
    b->table.assign(f.begin() + long(tableAt), f.begin() + long(tableAt + tableBytes));
    b->bits.assign(f.begin() + long(offBits), f.begin() + long(offBits + bits));
    b->dib.width = w;
    b->dib.height = h;
    b->dib.bitsPerPixel = bpp;
    b->dib.bits = b->bits.data();
    b->dib.colors = colors;
    b->dib.colorTable = colors ? b->table.data() : nullptr;
    auto* p = new DiPlotPalette;
    paletteOf(*b, *p);
    *bitmap = b;
    *palette = p;
    return 0;
}

void diPlotBmpFree(DiPlotBitmap* bitmap, DiPlotPalette* palette)
{
    delete bitmap;
    delete palette;
}
