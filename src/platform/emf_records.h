// The EMF records the metafile recorder writes and its player reads: record
// types, fixed sizes, and little-endian writing and reading with every size
// checked against what holds it.
#pragma once

#include <morvel/platform.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace morvel::platform::emf {

enum RecordType : uint32_t {
    kHeader = 1,
    kEof = 14,
    kSetBkMode = 18,
    kSetTextAlign = 22,
    kSetBkColor = 25,
    kMoveToEx = 27,
    kSelectObject = 37,
    kCreatePen = 38,
    kCreateBrushIndirect = 39,
    kDeleteObject = 40,
    kSelectPalette = 48,
    kCreatePalette = 49,
    kRealizePalette = 52,
    kLineTo = 54,
    kBeginPath = 59,
    kEndPath = 60,
    kCloseFigure = 61,
    kFillPath = 62,
    kStrokeAndFillPath = 63,
    kStrokePath = 64,
    kStretchBlt = 77,
    kExtTextOutW = 84,
    kExtCreatePen = 95,
};

constexpr uint32_t kSignature = 0x464D4520;  // " EMF"
constexpr uint32_t kVersion = 0x10000;
constexpr uint32_t kHeaderSize = 108;        // with both header extensions
constexpr uint32_t kEofSize = 20;
constexpr uint32_t kStretchBltFixed = 108;   // up to the bitmap's information header
constexpr uint32_t kExtTextOutFixed = 76;    // up to the string
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kBrushSolid = 0;
constexpr uint32_t kGmCompatible = 1;
constexpr uint16_t kPaletteVersion = 0x300;
constexpr uint32_t kStockBit = 0x80000000;
constexpr size_t kMaxTextChars = 8192;
constexpr uint64_t kMaxBitmapBytes = 256u << 20;

// Kinds of the object table's entries.
enum ObjectKind : uint32_t { kPen = 1, kBrush = 2, kPalette = 3 };

// A box of device points, inclusive; empty until the first point.
struct Box {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    bool any = false;
    bool empty() const { return !any; }
    void add(int x, int y)
    {
        if (!any) {
            x0 = x1 = x, y0 = y1 = y, any = true;
            return;
        }
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
    void add(const Box& b)
    {
        if (b.any)
            add(b.x0, b.y0), add(b.x1, b.y1);
    }
};

// One record: the type, a size filled in by finish(), then the fields.
class Writer {
public:
    explicit Writer(uint32_t type)
    {
        u32(type);
        u32(0);
    }
    void u8(uint8_t v) { b_.push_back(v); }
    void u16(uint16_t v) { u8(uint8_t(v)), u8(uint8_t(v >> 8)); }
    void u32(uint32_t v) { u16(uint16_t(v)), u16(uint16_t(v >> 16)); }
    void i32(int32_t v) { u32(uint32_t(v)); }
    void f32(float v)
    {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        u32(u);
    }
    void box(const Box& b)
    {
        if (b.empty())
            i32(0), i32(0), i32(-1), i32(-1);
        else
            i32(b.x0), i32(b.y0), i32(b.x1), i32(b.y1);
    }
    void raw(const uint8_t* p, size_t n)
    {
        if (n)
            b_.insert(b_.end(), p, p + n);
    }
    void pad4()
    {
        while (b_.size() % 4)
            u8(0);
    }
    void finish()
    {
        pad4();
        const uint32_t n = uint32_t(b_.size());
        for (int i = 0; i < 4; ++i)
            b_[4 + i] = uint8_t(n >> (8 * i));
    }
    const std::vector<uint8_t>& bytes() const { return b_; }

private:
    std::vector<uint8_t> b_;
};

// Reads fields of one record; every read past the record's end fails the
// reader instead of reading on.
class Reader {
public:
    Reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
    bool ok() const { return ok_; }
    size_t size() const { return n_; }
    const uint8_t* at(size_t offset, size_t length)
    {
        if (offset > n_ || length > n_ - offset) {
            ok_ = false;
            return nullptr;
        }
        return p_ + offset;
    }
    uint32_t u32At(size_t offset)
    {
        const uint8_t* q = at(offset, 4);
        return q ? uint32_t(q[0]) | uint32_t(q[1]) << 8 | uint32_t(q[2]) << 16 | uint32_t(q[3]) << 24 : 0;
    }
    int32_t i32At(size_t offset) { return int32_t(u32At(offset)); }
    uint16_t u16At(size_t offset)
    {
        const uint8_t* q = at(offset, 2);
        return q ? uint16_t(q[0] | q[1] << 8) : 0;
    }

private:
    const uint8_t* p_;
    size_t n_;
    bool ok_ = true;
};

// Sizes of a bitmap as a record carries it.
struct DibLayout {
    int colors = 0;
    uint32_t rowBytes = 0, bitsBytes = 0, infoBytes = 0;
};

inline bool dibLayout(int width, int height, int bitsPerPixel, int colors, DibLayout& out)
{
    if (width <= 0 || height <= 0)
        return false;
    if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 24)
        return false;
    const int most = bitsPerPixel <= 8 ? 1 << bitsPerPixel : 0;
    out.colors = most == 0 ? 0 : colors >= 1 && colors <= most ? colors : most;
    const uint64_t row = (uint64_t(width) * uint64_t(bitsPerPixel) + 31) / 32 * 4;
    const uint64_t bits = row * uint64_t(height);
    if (bits > kMaxBitmapBytes)
        return false;
    out.rowBytes = uint32_t(row);
    out.bitsBytes = uint32_t(bits);
    out.infoBytes = kInfoHeaderSize + uint32_t(out.colors) * 4;
    return true;
}

}  // namespace morvel::platform::emf
