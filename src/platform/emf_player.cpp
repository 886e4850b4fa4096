// Reading metafiles back: the header check and a player that rasterises the
// records the recorder writes into an RGB image.
#include "emf_records.h"
#include "platform_internal.h"

#include <morvel/core.h>

#include <cmath>
#include <cstdio>
#include <map>

#include <ft2build.h>
#include FT_FREETYPE_H

using namespace morvel::platform;
using namespace morvel::platform::emf;

namespace {

// Loads a metafile, checks that its records hold together and replays them as pixels in the
// caller's RGB buffer. Both entry points read the whole file and split it into Readers that point
// into those bytes, so the bytes must outlive the Readers. Playback hands the records after the
// header, in file order, to a Player, whose pen, brush, path and current point carry over from one
// record to the next. Drawing goes through a Canvas, which maps device coordinates to the image
// and clips, while text goes through a TextPainter that opens its font on first use.
constexpr uint32_t kHeaderMinimum = 88;
// Image positions beyond this are off every image the player makes (its
// sides stay far below), whatever a record maps to.
constexpr double kFarOff = double(1 << 24);

// A position held to -kFarOff..kFarOff, NaN to -kFarOff, so that it
// converts to int.
double held(double v)
{
    // Comparisons with NaN are false, so the negated form catches it here; v <= -kFarOff would let
    // NaN through and the next line would return +kFarOff.
    if (!(v > -kFarOff))
        return -kFarOff;
    return v < kFarOff ? v : kFarOff;
}

// The pixel index of a position held to -1..limit.
int pixelIndex(double v, int limit)
{
    // The ends -1 and limit lie just outside the valid indices, so a shape wholly off the image
    // gives callers an empty loop. With limit 100, a span of 250 to 300 becomes first 100, last
    // 99.
    return int(std::clamp(held(v), -1.0, double(limit)));
}
// Bounds what readFile allocates and still fits a 32-bit long.
constexpr long kMaxFileBytes = 1L << 30;

// False for a null path, a file that cannot be opened or measured, one over the limit, or a short
// read. An empty file loads successfully and is refused later by splitRecords, which then finds no
// records.
bool readFile(const char* path, std::vector<uint8_t>& out)
{
    FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f)
        return false;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    // A failed seek and a failed ftell both give -1, so the single test n >= 0 covers them.
    const long n = ok ? std::ftell(f) : -1;
    ok = ok && n >= 0 && n <= kMaxFileBytes && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        out.resize(size_t(n));
        ok = std::fread(out.data(), 1, out.size(), f) == out.size();
    }
    std::fclose(f);
    return ok;
}

// The records of a file, each inside it; false unless the first is the
// header and the last the end record.
bool splitRecords(const std::vector<uint8_t>& file, std::vector<Reader>& records)
{
    size_t at = 0;
    Reader whole(file.data(), file.size());
    while (at < file.size()) {
        const uint32_t type = whole.u32At(at), size = whole.u32At(at + 4);
        // The reader fails when fewer than 8 bytes are left for type and size. The minimum size of
        // 8 also makes the loop advance, and the subtraction cannot wrap because at is below the
        // file size.
        if (!whole.ok() || size < 8 || size % 4 || size > file.size() - at)
            return false;
        // The Reader keeps a pointer into file, so file must not be resized or destroyed while
        // records is in use.
        records.emplace_back(file.data() + at, size);
        at += size;
        // Bytes after the end record are ignored.
        if (type == kEof)
            break;
    }
    // A file cut off at a record boundary leaves the loop normally; the test of the last record is
    // what refuses it.
    if (records.empty() || records.front().u32At(0) != kHeader || records.back().u32At(0) != kEof)
        return false;
    Reader& h = records.front();
    return h.size() >= kHeaderMinimum && h.u32At(40) == kSignature;
}

// The last field read ends at byte 88, which is kHeaderMinimum, so a header that passed
// splitRecords has them all.
bool parseHeader(Reader& h, PlEmfHeader& out)
{
    for (int i = 0; i < 4; ++i) {
        out.bounds[i] = h.i32At(8 + 4 * size_t(i));
        out.frame[i] = h.i32At(24 + 4 * size_t(i));
    }
    out.bytes = h.u32At(48);
    out.records = h.u32At(52);
    out.handles = h.u16At(56);
    out.deviceSize[0] = h.i32At(72);
    out.deviceSize[1] = h.i32At(76);
    out.deviceMm[0] = h.i32At(80);
    out.deviceMm[1] = h.i32At(84);
    return h.ok();
}

// Width and dashes are in the metafile's units and are scaled when stroking. The defaults are also
// what selecting the black stock pen restores.
struct Pen {
    uint32_t style = PL_PS_SOLID;
    int width = 1;
    PlColorRef color = 0;
    std::vector<double> dashes;
};

// An entry of the object table. kind is an ObjectKind and decides whether pen or brush counts; a
// palette uses neither, but its entry lets a later selection of that index succeed.
struct Object {
    uint32_t kind = 0;
    Pen pen;
    PlColorRef brush = 0;
};

struct Point {
    double x, y;
};

// Points in the metafile's units, at least one in every figure the player makes. closed matters
// for stroking, which adds the segment back to the start; filling joins last to first regardless.
struct Figure {
    std::vector<Point> points;
    bool closed = false;
};

// A pen's user dashes in image pixels, on and off in turn, repeating.
struct DashPattern {
    // Even indices are on and odd ones off. With an odd count the last entry and the first are
    // both on and run together at the wrap.
    std::vector<double> lengths;
    double period = 0;
    bool anyOn = false;

    // Is the pattern on anywhere from one distance to another along it?
    bool onWithin(double from, double to) const
    {
        // This also guards the lines below: a dash that is on has a positive length, so past this
        // point period is above zero and fmod is defined.
        if (!anyOn)
            return false;
        // A window of a full period must meet the dash that anyOn vouches for.
        if (to - from >= period)
            return true;
        // at is the distance still to skip and left is what remains of the window. With lengths 4
        // and 2, a window from 5 to 5.5 skips the 4, starts 1 into the gap and ends there, so the
        // answer is false; from 5 to 6.5 it runs 0.5 into the next dash, so it is true.
        double at = std::fmod(from, period), left = to - from;
        // A window shorter than the period meets each dash at most twice.
        for (size_t n = 0, k = 0; n <= 2 * lengths.size(); ++n, k = (k + 1) % lengths.size()) {
            const double len = lengths[k];
            // Strictly greater, so a window that starts exactly at a dash's end still counts as
            // touching it.
            if (at > len) {
                at -= len;
                continue;
            }
            if (k % 2 == 0 && len > 0)
                return true;
            left -= len - at;
            if (left < 0)
                return false;
            at = 0;
        }
        return false;
    }
};

// The image being played into and where the metafile's frame lies on it.
class Canvas {
public:
    Canvas(int w, int h, uint8_t* rgb, const PlEmfHeader& hd) : w_(w), h_(h), rgb_(rgb)
    {
        // Frame in device pixels of the reference device.
        const double pxPerMmX = hd.deviceMm[0] > 0 ? double(hd.deviceSize[0]) / hd.deviceMm[0] : 1;
        // Without a positive size in millimetres the resolution falls back to one pixel per
        // millimetre, which avoids dividing by zero.
        const double pxPerMmY = hd.deviceMm[1] > 0 ? double(hd.deviceSize[1]) / hd.deviceMm[1] : 1;
        // The frame is in hundredths of a millimetre. A device of 1920 pixels over 480 mm has 4
        // pixels per millimetre, so a frame from 0 to 10000 spans 400 device pixels, and an image
        // 800 wide gets sx_ = 2.
        x0_ = hd.frame[0] / 100.0 * pxPerMmX;
        y0_ = hd.frame[1] / 100.0 * pxPerMmY;
        // Widened to double before subtracting, because the difference of two 32-bit edges can
        // overflow an int.
        const double fw = (double(hd.frame[2]) - hd.frame[0]) / 100.0 * pxPerMmX;
        const double fh = (double(hd.frame[3]) - hd.frame[1]) / 100.0 * pxPerMmY;
        // An empty or inverted frame gets scale 1, so both factors stay positive and map does not
        // mirror.
        sx_ = fw > 0 ? w / fw : 1;
        sy_ = fh > 0 ? h / fh : 1;
    }
    Point map(double x, double y) const { return {(x - x0_) * sx_, (y - y0_) * sy_}; }
    // One factor for lengths without a direction: pen widths, dashes and text height. With sx_ 2
    // and sy_ 1.5, a pen of width 4 is drawn 6 pixels wide.
    double scale() const { return std::min(sx_, sy_); }
    // Clips each pixel, which lets glyphs run over the image's edges. The buffer holds rows from
    // the top down, three bytes a pixel without padding, and the colour's low byte is red.
    void put(int x, int y, PlColorRef c)
    {
        if (x < 0 || y < 0 || x >= w_ || y >= h_)
            return;
        uint8_t* p = rgb_ + (size_t(y) * size_t(w_) + size_t(x)) * 3;
        p[0] = uint8_t(c), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c >> 16);
    }
    int width() const { return w_; }
    int height() const { return h_; }

    // Even-odd filling of closed figures, sampled at pixel centres.
    void fill(const std::vector<std::vector<Point>>& loops, PlColorRef c)
    {
        // With no points these stay inverted, so ya becomes h_ and yb -1 and no row is visited.
        double top = 1e300, bottom = -1e300;
        for (const auto& l : loops)
            for (const Point& p : l)
                top = std::min(top, p.y), bottom = std::max(bottom, p.y);
        const int ya = std::max(0, pixelIndex(std::floor(top), h_)), yb = std::min(h_ - 1, pixelIndex(std::ceil(bottom), h_));
        std::vector<double> xs;
        for (int y = ya; y <= yb; ++y) {
            const double cy = y + 0.5;
            // Crossings of all loops are gathered together, so a loop inside another cuts a hole.
            xs.clear();
            for (const auto& l : loops)
                for (size_t i = 0; i < l.size(); ++i) {
                    const Point& a = l[i];
                    const Point& b = l[(i + 1) % l.size()];
                    // An end exactly on the row counts as above it, so a corner where the outline
                    // passes through the row gives one crossing, not two. Horizontal edges fail
                    // the test, which keeps the division below away from zero.
                    if ((a.y <= cy) != (b.y <= cy))
                        xs.push_back(a.x + (cy - a.y) / (b.y - a.y) * (b.x - a.x));
                }
            std::sort(xs.begin(), xs.end());
            for (size_t i = 0; i + 1 < xs.size(); i += 2) {
                // The first and last pixels whose centres lie in the span: 2.3 to 5.7 gives
                // ceil(1.8) = 2 and floor(5.2) = 5.
                const int xa = std::max(0, pixelIndex(std::ceil(xs[i] - 0.5), w_));
                const int xb = std::min(w_ - 1, pixelIndex(std::floor(xs[i + 1] - 0.5), w_));
                for (int x = xa; x <= xb; ++x)
                    put(x, y, c);
            }
        }
    }

    // A segment of a pen's width: every pixel whose centre lies within half
    // the width (at least half a pixel) of it.
    void segment(Point a, Point b, double width, PlColorRef c)
    {
        // With a equal to b this paints a round dot, because dashedSegment drops segments of no
        // length only when they carry dashes.
        dashedSegment(a, b, width, nullptr, 0, c);
    }

    // The same, only where the dash pattern is on: every pixel whose centre
    // lies within half the width of a dash. The pattern starts phase along
    // its period at a. Each row visits only the pixels the pen reaches, so
    // the cost is what the image holds, whatever the width and the dashes.
    void dashedSegment(Point a, Point b, double width, const DashPattern* dashes, double phase, PlColorRef c)
    {
        // A horizontal line is at most half a pixel from the nearest row of centres, so this least
        // radius keeps thin pens from vanishing between rows.
        const double r = std::max(width / 2, 0.5);
        const int ya = std::max(0, pixelIndex(std::floor(std::min(a.y, b.y) - r), h_));
        const int yb = std::min(h_ - 1, pixelIndex(std::ceil(std::max(a.y, b.y) + r), h_));
        const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
        // A dash pattern has no place on a segment of no length.
        if (!std::isfinite(len) || (dashes && len == 0))
            return;
        for (int y = ya; y <= yb; ++y) {
            double lo, hi;
            if (!rowSpan(a, b, r, y + 0.5, lo, hi))
                continue;
            // Rounded outwards, unlike in fill, because each pixel is tested exactly below;
            // rounding in rowSpan then cannot lose an edge pixel.
            const int xa = std::max(0, pixelIndex(std::floor(lo - 0.5), w_));
            const int xb = std::min(w_ - 1, pixelIndex(std::ceil(hi - 0.5), w_));
            for (int x = xa; x <= xb; ++x) {
                const double px = x + 0.5 - a.x, py = y + 0.5 - a.y;
                // Along the segment and across it, in pixels.
                const double t = len > 0 ? (px * dx + py * dy) / len : 0;
                // The squared distance from the endless line through a and b, by Pythagoras.
                // Rounding can take it slightly below zero, hence the max on the next line.
                const double d2 = px * px + py * py - t * t;
                const double reach2 = r * r - std::max(d2, 0.0);
                if (len == 0 ? px * px + py * py > r * r : reach2 < 0)
                    continue;
                // Half the chord that the pen's disc around this pixel cuts from the line. With r
                // = 5 and a pixel 3 across, reach is 4.
                const double reach = std::sqrt(std::max(reach2, 0.0));
                // Cutting the chord to the segment yields the round ends: with reach 4, a pixel at
                // t = -2 keeps 0 to 2 and is drawn, while one at t = -4.5 ends at -0.5 and is
                // skipped.
                const double from = std::max(t - reach, 0.0), to = std::min(t + reach, len);
                if (from > to)
                    continue;
                if (dashes && !dashes->onWithin(phase + from, phase + to))
                    continue;
                put(x, y, c);
            }
        }
    }

private:
    // The x range of row cy that lies within r of the segment ab.
    static bool rowSpan(Point a, Point b, double r, double cy, double& lo, double& hi)
    {
        // An inverted range stands for an empty one and is what the final comparison reports as
        // false.
        lo = 1e300, hi = -1e300;
        auto disc = [&](Point p) {
            const double e = r * r - (cy - p.y) * (cy - p.y);
            if (e < 0)
                return;
            const double h = std::sqrt(e);
            lo = std::min(lo, p.x - h), hi = std::max(hi, p.x + h);
        };
        disc(a);
        disc(b);
        // The band between the two end caps: |across| <= r and 0 <= along
        // <= len, each linear in x.
        const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
        if (len > 0) {
            double blo = -1e300, bhi = 1e300;
            auto within = [&](double k, double m, double vlo, double vhi) {
                // vlo <= k x + m <= vhi
                if (k == 0) {
                    // With k at 0 the value is the same along the whole row, so the row either
                    // passes untouched or is emptied.
                    if (m < vlo || m > vhi)
                        blo = 1e300, bhi = -1e300;
                    return;
                }
                // Dividing by a negative k reverses the bounds, so they are put back in order.
                double x0 = (vlo - m) / k, x1 = (vhi - m) / k;
                if (x0 > x1)
                    std::swap(x0, x1);
                blo = std::max(blo, x0), bhi = std::min(bhi, x1);
            };
            const double ry = cy - a.y;
            // The distance along the segment, ((x - a.x) dx + ry dy) / len, rearranged as k x + m;
            // the next call does the same for the distance across.
            within(dx / len, -a.x * dx / len + ry * dy / len, 0, len);
            within(dy / len, -a.x * dy / len - ry * dx / len, -r, r);
            // Discs and band together form a convex shape, so joining their ranges by least and
            // greatest x covers no gap.
            if (blo <= bhi)
                lo = std::min(lo, blo), hi = std::max(hi, bhi);
        }
        return lo <= hi;
    }

private:
    int w_, h_;
    uint8_t* rgb_;
    double x0_ = 0, y0_ = 0, sx_ = 1, sy_ = 1;
};

// The reference device's default font as the player draws it: the
// desktop's message face at 10 points of the reference device.
class TextPainter {
public:
    // The face goes before its library, and the font bytes last, because a face opened from memory
    // reads from that buffer as long as it lives.
    ~TextPainter()
    {
        if (face_)
            FT_Done_Face(face_);
        if (ft_)
            FT_Done_FreeType(ft_);
        TqMemFree(&bytes_);
    }

    // Draws text with its reference point at (x, y) of the image; align as
    // the text-alignment record set it. Text that cannot be drawn is left out.
    void draw(Canvas& c, double x, double y, double pixels, uint32_t align, const std::vector<uint16_t>& text,
              PlColorRef color)
    {
        // The negated comparison also refuses NaN, which must not reach lround.
        if (!ready() || !(pixels >= 1) || pixels > 4096 ||
            FT_Set_Pixel_Sizes(face_, 0, FT_UInt(std::lround(pixels))) != 0)
            return;
        // FreeType gives metrics in 64ths of a pixel, so 832 means 13. Its descender is negative
        // below the baseline and is turned positive here.
        const double ascent = face_->size->metrics.ascender / 64.0, descent = -face_->size->metrics.descender / 64.0;
        double width = 0;
        // The width is needed before drawing to place right-aligned and centred text. Characters
        // that fail to load add nothing, as in the drawing pass.
        for (uint16_t ch : text)
            if (FT_Load_Char(face_, ch, FT_LOAD_DEFAULT) == 0)
                width += face_->glyph->advance.x / 64.0;
        // The centre value shares the right alignment's bit, so only comparing against the full
        // PL_TA_CENTER mask tells the two apart.
        if (align & PL_TA_RIGHT)
            x -= (align & PL_TA_CENTER) == PL_TA_CENTER ? width / 2 : width;
        // y is the bottom of the line for bottom alignment and its top otherwise, with y growing
        // downwards.
        const double baseline = (align & PL_TA_BOTTOM) ? y - descent : y + ascent;
        double pen = x;
        for (uint16_t ch : text) {
            // Loaded again because the face has one glyph slot, which each load overwrites.
            if (FT_Load_Char(face_, ch, FT_LOAD_RENDER) != 0)
                continue;
            const FT_GlyphSlot g = face_->glyph;
            const FT_Bitmap& b = g->bitmap;
            // pen keeps its fraction and is rounded per glyph, so errors do not add up along the
            // line. bitmap_top counts upwards from the baseline and is therefore subtracted.
            const int left = int(std::lround(pen)) + g->bitmap_left, top = int(std::lround(baseline)) - g->bitmap_top;
            // Coverage of 128 or more paints the full colour and less paints nothing, so there is
            // no blending. A glyph without a bitmap, such as a space, still moves the pen.
            for (unsigned row = 0; b.buffer && row < b.rows; ++row)
                for (unsigned col = 0; col < b.width; ++col)
                    if (b.buffer[size_t(row) * size_t(std::abs(b.pitch)) + col] >= 128)
                        c.put(left + int(col), top + int(row), color);
            pen += g->advance.x / 64.0;
        }
    }

private:
    // Opens the font once. tried_ is set before the work, so a failure is remembered and not
    // repeated for later text records; whatever was acquired by then is left to the destructor.
    bool ready()
    {
        if (tried_)
            return face_ != nullptr;
        tried_ = true;
        char family[256];
        int height = 0, ascent = 0, count = 0;
        if (PlMessageFont(family, sizeof family, &height, &ascent) != 0 ||
            PlFontFileBytes(family, &bytes_, &count) != 0 || FT_Init_FreeType(&ft_) != 0)
            return false;
        if (FT_New_Memory_Face(ft_, static_cast<const FT_Byte*>(bytes_), count, 0, &face_) != 0)
            face_ = nullptr;
        return face_ != nullptr;
    }

    bool tried_ = false;
    void* bytes_ = nullptr;
    FT_Library ft_ = nullptr;
    FT_Face face_ = nullptr;
};

// Replays records as a state machine: creation records fill the object table, selection copies an
// entry into the current pen or brush, path records gather figures, and drawing records use what
// has been set so far.
class Player {
public:
    Player(Canvas& canvas, double textPixels) : c_(canvas), textPixels_(textPixels) {}

    // False stops the playback. A read past the record's end gives 0 and marks the Reader, so the
    // cases can read their fields first and test ok() afterwards.
    bool play(Reader& r)
    {
        const uint32_t type = r.u32At(0);
        switch (type) {
        case kCreatePen: {
            Object o{kPen, Pen{}, 0};
            o.pen.style = r.u32At(12);
            o.pen.width = r.i32At(16);
            o.pen.color = r.u32At(24);
            return r.ok() && store(r.u32At(8), o);
        }
        case kExtCreatePen: {
            Object o{kPen, Pen{}, 0};
            o.pen.style = r.u32At(28);
            o.pen.width = int(r.u32At(32));
            o.pen.color = r.u32At(40);
            const uint32_t n = r.u32At(48);
            // Checked before the loop, so a damaged count cannot make the dash list grow.
            if (n > kPlMaxDashes)
                return false;
            for (uint32_t i = 0; i < n; ++i)
                o.pen.dashes.push_back(r.u32At(52 + 4 * size_t(i)));
            return r.ok() && store(r.u32At(8), o);
        }
        case kCreateBrushIndirect: {
            Object o{kBrush, Pen{}, 0};
            o.brush = r.u32At(16);
            return r.ok() && store(r.u32At(8), o);
        }
        // A record too short for an index reads as 0, which store refuses.
        case kCreatePalette: return r.ok() && store(r.u32At(8), Object{kPalette, Pen{}, 0});
        case kSelectObject: return select(r.u32At(8)) && r.ok();
        // The current pen and brush are copies, so deleting a selected object does not disturb
        // them, and an unknown index is ignored.
        case kDeleteObject: objects_.erase(r.u32At(8)); return r.ok();
        case kMoveToEx:
            cur_ = {double(r.i32At(8)), double(r.i32At(12))};
            if (inPath_)
                figures_.push_back(Figure{{cur_}});
            return r.ok();
        case kLineTo: {
            const Point q{double(r.i32At(8)), double(r.i32At(12))};
            if (inPath_) {
                // A path may begin with a line; its figure then starts at the current point left
                // from before.
                if (figures_.empty())
                    figures_.push_back(Figure{{cur_}});
                figures_.back().points.push_back(q);
            } else {
                // Outside a path a line is drawn at once as its own figure, so its dashes start
                // afresh.
                stroke({Figure{{cur_, q}}});
            }
            cur_ = q;
            return r.ok();
        }
        case kBeginPath: figures_.clear(); inPath_ = true; return true;
        // The figures stay until a fill or stroke record uses and clears them.
        case kEndPath: inPath_ = false; return true;
        case kCloseFigure:
            if (!figures_.empty()) {
                figures_.back().closed = true;
                // front() relies on figures being created with their first point in place.
                cur_ = figures_.back().points.front();
            }
            return true;
        case kFillPath: fillPath(false); return true;
        case kStrokePath: stroke(figures_); figures_.clear(); return true;
        case kStrokeAndFillPath: fillPath(true); return true;
        case kStretchBlt: return stretchBlt(r);
        case kSetTextAlign: align_ = r.u32At(8); return r.ok();
        case kExtTextOutW: return text(r);
        // The end record and other types not listed also arrive here and change nothing.
        default: return true;  // background and palettes
        }
    }

private:
    // Index 0 and indices with the stock bit are refused; reusing an index replaces its entry.
    bool store(uint32_t index, const Object& o)
    {
        if (index == 0 || (index & kStockBit))
            return false;
        objects_[index] = o;
        return true;
    }

    bool select(uint32_t index)
    {
        // Tested before the stock bit, which accepts the other stock objects without changing pen
        // or brush.
        if (index == PL_BLACK_PEN) {
            pen_ = Pen{};
            return true;
        }
        if (index & kStockBit)
            return true;
        auto it = objects_.find(index);
        if (it == objects_.end())
            return false;
        if (it->second.kind == kPen)
            pen_ = it->second.pen;
        else if (it->second.kind == kBrush)
            brush_ = it->second.brush;
        return true;
    }

    // Fills before stroking so the outline lies on top, then clears the path. Figures of fewer
    // than three points enclose no area and are left out of the fill but still stroked.
    void fillPath(bool andStroke)
    {
        std::vector<std::vector<Point>> loops;
        for (const Figure& f : figures_) {
            std::vector<Point> l;
            for (const Point& p : f.points)
                l.push_back(c_.map(p.x, p.y));
            if (l.size() >= 3)
                loops.push_back(l);
        }
        c_.fill(loops, brush_);
        if (andStroke)
            stroke(figures_);
        figures_.clear();
    }

    // Strokes figures with the pen, its user dashes scaled like its width.
    // A pattern whose period is under two pixels draws solid.
    void stroke(const std::vector<Figure>& figures)
    {
        const bool geometric = (pen_.style & PL_PS_GEOMETRIC) != 0;
        // Geometric pens scale whatever their width; others scale only above 1 and otherwise draw
        // one pixel wide. At scale 0.5, a geometric pen of 3 is 1.5 pixels wide.
        const double width = geometric || pen_.width > 1 ? pen_.width * c_.scale() : 1;
        DashPattern pattern;
        for (double d : pen_.dashes) {
            pattern.lengths.push_back(d * c_.scale());
            pattern.period += d * c_.scale();
            // The entry has already been added, so an odd size means an even index, which is an on
            // length.
            pattern.anyOn = pattern.anyOn || (pattern.lengths.size() % 2 == 1 && d > 0);
        }
        const bool dashed = (pen_.style & 0xF) == PL_PS_USERSTYLE && pattern.period >= 2 &&
                            std::isfinite(pattern.period);
        for (const Figure& f : figures) {
            std::vector<Point> pts;
            for (const Point& p : f.points)
                pts.push_back(c_.map(p.x, p.y));
            if (f.closed && pts.size() > 1)
                pts.push_back(pts.front());
            // The loop below needs two points, so a lone one is drawn here as a dot.
            if (pts.size() == 1)
                c_.segment(pts[0], pts[0], width, pen_.color);
            double phase = 0;
            for (size_t i = 0; i + 1 < pts.size(); ++i) {
                c_.dashedSegment(pts[i], pts[i + 1], width, dashed ? &pattern : nullptr, phase, pen_.color);
                // Carries the pattern round corners: with period 6, a segment of 10 leaves the
                // next one starting at 4.
                if (dashed)
                    phase = std::fmod(phase + std::hypot(pts[i + 1].x - pts[i].x, pts[i + 1].y - pts[i].y),
                                      pattern.period);
            }
        }
    }

    bool text(Reader& r)
    {
        const int x = r.i32At(36), y = r.i32At(40);
        const uint32_t n = r.u32At(44), at = r.u32At(48);
        if (!r.ok() || n > kMaxTextChars)
            return false;
        // The offset counts from the record's start; at() checks the whole string once, so the
        // loop can index freely.
        const uint8_t* chars = r.at(at, size_t(n) * 2);
        if (!chars)
            return false;
        std::vector<uint16_t> text;
        for (uint32_t i = 0; i < n; ++i)
            text.push_back(uint16_t(chars[2 * i] | chars[2 * i + 1] << 8));
        const Point p = c_.map(x, y);
        // Positions are held to a range that converts to int, as draw rounds them.
        painter_.draw(c_, held(p.x), held(p.y), textPixels_ * c_.scale(), align_, text, PlRgb(0, 0, 0));
        return true;
    }

    // Walks the destination pixels and looks up the nearest source pixel for each, so enlarging
    // leaves no holes. Destinations whose source lies outside the bitmap keep their colour.
    bool stretchBlt(Reader& r)
    {
        const int dx = r.i32At(24), dy = r.i32At(28), dw = r.i32At(32), dh = r.i32At(36);
        const int sx = r.i32At(44), sy = r.i32At(48);
        const uint32_t offBmi = r.u32At(84), cbBmi = r.u32At(88), offBits = r.u32At(92), cbBits = r.u32At(96);
        const int sw = r.i32At(100), sh = r.i32At(104);
        if (!r.ok() || cbBmi < kInfoHeaderSize)
            return false;
        const int bw = r.i32At(offBmi + 4), bh = r.i32At(offBmi + 8);
        const int bpp = r.u16At(offBmi + 14);
        DibLayout layout;
        if (!r.ok() || !dibLayout(bw, bh, bpp, int(r.u32At(offBmi + 32)), layout) || layout.bitsBytes > cbBits ||
            layout.infoBytes > cbBmi)
            return false;
        const uint8_t* table = r.at(offBmi + kInfoHeaderSize, size_t(layout.colors) * 4);
        const uint8_t* bits = r.at(offBits, layout.bitsBytes);
        // An empty destination is accepted and draws nothing, which also keeps the divisions by
        // b.x - a.x and b.y - a.y away from zero.
        if (!r.ok() || dw == 0 || dh == 0)
            return r.ok();
        const Point a = c_.map(dx, dy), b = c_.map(double(dx) + dw, double(dy) + dh);
        const int xa = std::max(0, pixelIndex(std::ceil(std::min(a.x, b.x) - 0.5), c_.width()));
        const int xb = std::min(c_.width() - 1, pixelIndex(std::floor(std::max(a.x, b.x) - 0.5), c_.width()));
        const int ya = std::max(0, pixelIndex(std::ceil(std::min(a.y, b.y) - 0.5), c_.height()));
        const int yb = std::min(c_.height() - 1, pixelIndex(std::floor(std::max(a.y, b.y) - 0.5), c_.height()));
        for (int y = ya; y <= yb; ++y)
            for (int x = xa; x <= xb; ++x) {
                // A negative width mirrors by itself: with a.x = 10 and b.x = 0, pixel 9 gives u =
                // 0.05, so the source's left edge lands on the right.
                const double u = (x + 0.5 - a.x) / (b.x - a.x), v = (y + 0.5 - a.y) / (b.y - a.y);
                // In 64 bits: the source origin and size are the record's.
                const double fu = std::floor(u * sw), fv = std::floor(v * sh);
                // The limit, 2 to the power 32, is above any 32-bit source size, so it guards the
                // conversion to int64_t without dropping real positions.
                if (!(std::fabs(fu) < kFarOff * 256) || !(std::fabs(fv) < kFarOff * 256))
                    continue;
                const int64_t lx = int64_t(sx) + int64_t(fu), ly = int64_t(sy) + int64_t(fv);
                if (lx < 0 || ly < 0 || lx >= bw || ly >= bh)
                    continue;
                const int px = int(lx), py = int(ly);
                // Rows are stored bottom up, so source row 0 is the last one in bits.
                const uint8_t* row = bits + size_t(bh - 1 - py) * layout.rowBytes;
                uint8_t blue, green, red;
                if (bpp == 24) {
                    blue = row[3 * px], green = row[3 * px + 1], red = row[3 * px + 2];
                } else {
                    const int bit = px * bpp;
                    // Leftmost pixels sit in the high bits. At 4 bits, pixel 3 starts at bit 12:
                    // byte 1, shift 0, mask 15, the low half.
                    const int index = (row[bit / 8] >> (8 - bpp - bit % 8)) & ((1 << bpp) - 1);
                    // The colour table may be shorter than the bit depth allows, so an index
                    // beyond it is skipped.
                    if (index >= layout.colors)
                        continue;
                    blue = table[4 * index], green = table[4 * index + 1], red = table[4 * index + 2];
                }
                c_.put(x, y, PlRgb(red, green, blue));
            }
        return true;
    }

    Canvas& c_;
    double textPixels_;
    TextPainter painter_;
    uint32_t align_ = PL_TA_LEFT | PL_TA_TOP;
    std::map<uint32_t, Object> objects_;
    Pen pen_;
    PlColorRef brush_ = PlRgb(255, 255, 255);
    std::vector<Figure> figures_;
    bool inPath_ = false;
    Point cur_{0, 0};
};

}  // namespace

// Checks the structure of the whole file, not just the header; *header is written only once that
// has passed.
int PlEmfReadHeader(const char* path, PlEmfHeader* header)
{
    std::vector<uint8_t> file;
    std::vector<Reader> records;
    if (!header || !readFile(path, file) || !splitRecords(file, records))
        return fail(1, "not a metafile whose records hold together");
    return parseHeader(records.front(), *header) ? 0 : fail(1, "metafile header cut short");
}

// rgb must hold width * height * 3 bytes. It is not cleared first, and records played before a
// failing one stay drawn.
int PlEmfPlay(const char* path, int width, int height, uint8_t* rgb)
{
    if (width <= 0 || height <= 0 || !rgb)
        return fail(1, "no image to play into");
    std::vector<uint8_t> file;
    std::vector<Reader> records;
    PlEmfHeader header{};
    if (!readFile(path, file) || !splitRecords(file, records) || !parseHeader(records.front(), header))
        return fail(1, "not a metafile whose records hold together");
    Canvas canvas(width, height, rgb, header);
    // The default font: 10 points of the reference device.
    constexpr double kTextPoints = 10, kMmPerPoint = 25.4 / 72;
    // The vertical resolution, since a font size is a height: 10 points are about 3.53 mm, which
    // at 4 pixels per millimetre gives 14.1.
    const double pxPerMm = header.deviceMm[1] > 0 ? double(header.deviceSize[1]) / header.deviceMm[1] : 1;
    Player player(canvas, kTextPoints * kMmPerPoint * pxPerMm);
    // Starts after the header; the index in the message therefore counts the header as record 0.
    for (size_t i = 1; i < records.size(); ++i)
        if (!player.play(records[i]))
            return fail(1, "metafile record " + std::to_string(i) + " does not hold together");
    return 0;
}
