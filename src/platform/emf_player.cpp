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

constexpr uint32_t kHeaderMinimum = 88;
constexpr long kMaxFileBytes = 1L << 30;

bool readFile(const char* path, std::vector<uint8_t>& out)
{
    FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f)
        return false;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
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
        if (!whole.ok() || size < 8 || size % 4 || size > file.size() - at)
            return false;
        records.emplace_back(file.data() + at, size);
        at += size;
        if (type == kEof)
            break;
    }
    if (records.empty() || records.front().u32At(0) != kHeader || records.back().u32At(0) != kEof)
        return false;
    Reader& h = records.front();
    return h.size() >= kHeaderMinimum && h.u32At(40) == kSignature;
}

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

struct Pen {
    uint32_t style = PL_PS_SOLID;
    int width = 1;
    PlColorRef color = 0;
    std::vector<double> dashes;
};

struct Object {
    uint32_t kind = 0;
    Pen pen;
    PlColorRef brush = 0;
};

struct Point {
    double x, y;
};

struct Figure {
    std::vector<Point> points;
    bool closed = false;
};

// The image being played into and where the metafile's frame lies on it.
class Canvas {
public:
    Canvas(int w, int h, uint8_t* rgb, const PlEmfHeader& hd) : w_(w), h_(h), rgb_(rgb)
    {
        // Frame in device pixels of the reference device.
        const double pxPerMmX = hd.deviceMm[0] > 0 ? double(hd.deviceSize[0]) / hd.deviceMm[0] : 1;
        const double pxPerMmY = hd.deviceMm[1] > 0 ? double(hd.deviceSize[1]) / hd.deviceMm[1] : 1;
        x0_ = hd.frame[0] / 100.0 * pxPerMmX;
        y0_ = hd.frame[1] / 100.0 * pxPerMmY;
        const double fw = (hd.frame[2] - hd.frame[0]) / 100.0 * pxPerMmX;
        const double fh = (hd.frame[3] - hd.frame[1]) / 100.0 * pxPerMmY;
        sx_ = fw > 0 ? w / fw : 1;
        sy_ = fh > 0 ? h / fh : 1;
    }
    Point map(double x, double y) const { return {(x - x0_) * sx_, (y - y0_) * sy_}; }
    double scale() const { return std::min(sx_, sy_); }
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
        double top = 1e300, bottom = -1e300;
        for (const auto& l : loops)
            for (const Point& p : l)
                top = std::min(top, p.y), bottom = std::max(bottom, p.y);
        const int ya = std::max(0, int(std::floor(top))), yb = std::min(h_ - 1, int(std::ceil(bottom)));
        std::vector<double> xs;
        for (int y = ya; y <= yb; ++y) {
            const double cy = y + 0.5;
            xs.clear();
            for (const auto& l : loops)
                for (size_t i = 0; i < l.size(); ++i) {
                    const Point& a = l[i];
                    const Point& b = l[(i + 1) % l.size()];
                    if ((a.y <= cy) != (b.y <= cy))
                        xs.push_back(a.x + (cy - a.y) / (b.y - a.y) * (b.x - a.x));
                }
            std::sort(xs.begin(), xs.end());
            for (size_t i = 0; i + 1 < xs.size(); i += 2) {
                const int xa = std::max(0, int(std::ceil(xs[i] - 0.5)));
                const int xb = std::min(w_ - 1, int(std::floor(xs[i + 1] - 0.5)));
                for (int x = xa; x <= xb; ++x)
                    put(x, y, c);
            }
        }
    }

    // A segment of a pen's width: every pixel whose centre lies within half
    // the width (at least half a pixel) of it.
    void segment(Point a, Point b, double width, PlColorRef c)
    {
        const double r = std::max(width / 2, 0.5);
        const int xa = std::max(0, int(std::floor(std::min(a.x, b.x) - r)));
        const int xb = std::min(w_ - 1, int(std::ceil(std::max(a.x, b.x) + r)));
        const int ya = std::max(0, int(std::floor(std::min(a.y, b.y) - r)));
        const int yb = std::min(h_ - 1, int(std::ceil(std::max(a.y, b.y) + r)));
        const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
        for (int y = ya; y <= yb; ++y)
            for (int x = xa; x <= xb; ++x) {
                const double px = x + 0.5 - a.x, py = y + 0.5 - a.y;
                const double t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.0, 1.0) : 0;
                const double ex = px - t * dx, ey = py - t * dy;
                if (ex * ex + ey * ey <= r * r)
                    put(x, y, c);
            }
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
        if (!ready() || !(pixels >= 1) || pixels > 4096 ||
            FT_Set_Pixel_Sizes(face_, 0, FT_UInt(std::lround(pixels))) != 0)
            return;
        const double ascent = face_->size->metrics.ascender / 64.0, descent = -face_->size->metrics.descender / 64.0;
        double width = 0;
        for (uint16_t ch : text)
            if (FT_Load_Char(face_, ch, FT_LOAD_DEFAULT) == 0)
                width += face_->glyph->advance.x / 64.0;
        if (align & PL_TA_RIGHT)
            x -= (align & PL_TA_CENTER) == PL_TA_CENTER ? width / 2 : width;
        const double baseline = (align & PL_TA_BOTTOM) ? y - descent : y + ascent;
        double pen = x;
        for (uint16_t ch : text) {
            if (FT_Load_Char(face_, ch, FT_LOAD_RENDER) != 0)
                continue;
            const FT_GlyphSlot g = face_->glyph;
            const FT_Bitmap& b = g->bitmap;
            const int left = int(std::lround(pen)) + g->bitmap_left, top = int(std::lround(baseline)) - g->bitmap_top;
            for (unsigned row = 0; b.buffer && row < b.rows; ++row)
                for (unsigned col = 0; col < b.width; ++col)
                    if (b.buffer[size_t(row) * size_t(std::abs(b.pitch)) + col] >= 128)
                        c.put(left + int(col), top + int(row), color);
            pen += g->advance.x / 64.0;
        }
    }

private:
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

class Player {
public:
    Player(Canvas& canvas, double textPixels) : c_(canvas), textPixels_(textPixels) {}

    bool play(Reader& r)
    {
        const uint32_t type = r.u32At(0);
        switch (type) {
        case kCreatePen: {
            Object o{kPen};
            o.pen.style = r.u32At(12);
            o.pen.width = r.i32At(16);
            o.pen.color = r.u32At(24);
            return r.ok() && store(r.u32At(8), o);
        }
        case kExtCreatePen: {
            Object o{kPen};
            o.pen.style = r.u32At(28);
            o.pen.width = int(r.u32At(32));
            o.pen.color = r.u32At(40);
            const uint32_t n = r.u32At(48);
            if (n > kPlMaxDashes)
                return false;
            for (uint32_t i = 0; i < n; ++i)
                o.pen.dashes.push_back(r.u32At(52 + 4 * size_t(i)));
            return r.ok() && store(r.u32At(8), o);
        }
        case kCreateBrushIndirect: {
            Object o{kBrush};
            o.brush = r.u32At(16);
            return r.ok() && store(r.u32At(8), o);
        }
        case kCreatePalette: return r.ok() && store(r.u32At(8), Object{kPalette});
        case kSelectObject: return select(r.u32At(8)) && r.ok();
        case kDeleteObject: objects_.erase(r.u32At(8)); return r.ok();
        case kMoveToEx:
            cur_ = {double(r.i32At(8)), double(r.i32At(12))};
            if (inPath_)
                figures_.push_back(Figure{{cur_}});
            return r.ok();
        case kLineTo: {
            const Point q{double(r.i32At(8)), double(r.i32At(12))};
            if (inPath_) {
                if (figures_.empty())
                    figures_.push_back(Figure{{cur_}});
                figures_.back().points.push_back(q);
            } else {
                stroke({Figure{{cur_, q}}});
            }
            cur_ = q;
            return r.ok();
        }
        case kBeginPath: figures_.clear(); inPath_ = true; return true;
        case kEndPath: inPath_ = false; return true;
        case kCloseFigure:
            if (!figures_.empty()) {
                figures_.back().closed = true;
                cur_ = figures_.back().points.front();
            }
            return true;
        case kFillPath: fillPath(false); return true;
        case kStrokePath: stroke(figures_); figures_.clear(); return true;
        case kStrokeAndFillPath: fillPath(true); return true;
        case kStretchBlt: return stretchBlt(r);
        case kSetTextAlign: align_ = r.u32At(8); return r.ok();
        case kExtTextOutW: return text(r);
        default: return true;  // background and palettes
        }
    }

private:
    bool store(uint32_t index, const Object& o)
    {
        if (index == 0 || (index & kStockBit))
            return false;
        objects_[index] = o;
        return true;
    }

    bool select(uint32_t index)
    {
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

    // Where a dash pattern stands along a stroke: the dash and what is left
    // of it.
    struct DashPhase {
        size_t dash = 0;
        double left = 0;
    };

    // Moves the phase on by a distance, whole periods first.
    void advance(DashPhase& ph, double d, double period) const
    {
        d = std::fmod(d, period);
        while (d > 0) {
            const double step = std::min(d, ph.left);
            d -= step;
            ph.left -= step;
            if (ph.left <= 1e-9) {
                ph.dash = (ph.dash + 1) % pen_.dashes.size();
                ph.left = pen_.dashes[ph.dash] * c_.scale();
            }
        }
        // Dashes of no length are passed over; the period holds one that has.
        for (size_t n = 0; ph.left <= 1e-9 && n < pen_.dashes.size(); ++n) {
            ph.dash = (ph.dash + 1) % pen_.dashes.size();
            ph.left = pen_.dashes[ph.dash] * c_.scale();
        }
    }

    // The part of a segment within the image and a margin of r, as
    // parameters of the segment; false when none is.
    bool visiblePart(Point a, Point b, double r, double& t0, double& t1) const
    {
        t0 = 0, t1 = 1;
        const double d[2] = {b.x - a.x, b.y - a.y}, p[2] = {a.x, a.y};
        const double lo[2] = {-r, -r}, hi[2] = {c_.width() + r, c_.height() + r};
        for (int k = 0; k < 2; ++k) {
            if (d[k] == 0) {
                if (p[k] < lo[k] || p[k] > hi[k])
                    return false;
                continue;
            }
            double ta = (lo[k] - p[k]) / d[k], tb = (hi[k] - p[k]) / d[k];
            if (ta > tb)
                std::swap(ta, tb);
            t0 = std::max(t0, ta), t1 = std::min(t1, tb);
        }
        return t0 <= t1;
    }

    // Strokes figures with the pen, its user dashes scaled like its width.
    // A pattern whose period is under two pixels draws solid; only the part
    // of a segment on the image is walked.
    void stroke(const std::vector<Figure>& figures)
    {
        const bool geometric = (pen_.style & PL_PS_GEOMETRIC) != 0;
        const double width = geometric || pen_.width > 1 ? pen_.width * c_.scale() : 1;
        double period = 0;
        for (double d : pen_.dashes)
            period += d * c_.scale();
        const bool dashed = (pen_.style & 0xF) == PL_PS_USERSTYLE && period >= 2;
        for (const Figure& f : figures) {
            std::vector<Point> pts;
            for (const Point& p : f.points)
                pts.push_back(c_.map(p.x, p.y));
            if (f.closed && pts.size() > 1)
                pts.push_back(pts.front());
            if (pts.size() == 1)
                c_.segment(pts[0], pts[0], width, pen_.color);
            DashPhase ph{0, dashed ? pen_.dashes[0] * c_.scale() : 0};
            if (dashed)
                advance(ph, 0, period);
            for (size_t i = 0; i + 1 < pts.size(); ++i) {
                if (!dashed) {
                    c_.segment(pts[i], pts[i + 1], width, pen_.color);
                    continue;
                }
                const Point a0 = pts[i], b = pts[i + 1];
                const double len = std::hypot(b.x - a0.x, b.y - a0.y);
                double t0, t1;
                if (!(len > 0) || !visiblePart(a0, b, width, t0, t1)) {
                    if (len > 0)
                        advance(ph, len, period);
                    continue;
                }
                advance(ph, t0 * len, period);
                auto along = [&](double t) { return Point{a0.x + (b.x - a0.x) * t, a0.y + (b.y - a0.y) * t}; };
                Point a = along(t0);
                const Point end = along(t1);
                double rest = (t1 - t0) * len;
                while (rest > 1e-9) {
                    const double step = std::min(rest, ph.left);
                    const Point q{a.x + (end.x - a.x) * step / rest, a.y + (end.y - a.y) * step / rest};
                    if (ph.dash % 2 == 0)
                        c_.segment(a, q, width, pen_.color);
                    a = q;
                    rest -= step;
                    advance(ph, step, period);
                }
                advance(ph, (1 - t1) * len, period);
            }
        }
    }

    bool text(Reader& r)
    {
        const int x = r.i32At(36), y = r.i32At(40);
        const uint32_t n = r.u32At(44), at = r.u32At(48);
        if (!r.ok() || n > kMaxTextChars)
            return false;
        const uint8_t* chars = r.at(at, size_t(n) * 2);
        if (!chars)
            return false;
        std::vector<uint16_t> text;
        for (uint32_t i = 0; i < n; ++i)
            text.push_back(uint16_t(chars[2 * i] | chars[2 * i + 1] << 8));
        const Point p = c_.map(x, y);
        painter_.draw(c_, p.x, p.y, textPixels_ * c_.scale(), align_, text, PlRgb(0, 0, 0));
        return true;
    }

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
        if (!r.ok() || dw == 0 || dh == 0)
            return r.ok();
        const Point a = c_.map(dx, dy), b = c_.map(double(dx) + dw, double(dy) + dh);
        const int xa = std::max(0, int(std::ceil(std::min(a.x, b.x) - 0.5)));
        const int xb = std::min(c_.width() - 1, int(std::floor(std::max(a.x, b.x) - 0.5)));
        const int ya = std::max(0, int(std::ceil(std::min(a.y, b.y) - 0.5)));
        const int yb = std::min(c_.height() - 1, int(std::floor(std::max(a.y, b.y) - 0.5)));
        for (int y = ya; y <= yb; ++y)
            for (int x = xa; x <= xb; ++x) {
                const double u = (x + 0.5 - a.x) / (b.x - a.x), v = (y + 0.5 - a.y) / (b.y - a.y);
                const int px = sx + int(std::floor(u * sw)), py = sy + int(std::floor(v * sh));
                if (px < 0 || py < 0 || px >= bw || py >= bh)
                    continue;
                const uint8_t* row = bits + size_t(bh - 1 - py) * layout.rowBytes;
                uint8_t blue, green, red;
                if (bpp == 24) {
                    blue = row[3 * px], green = row[3 * px + 1], red = row[3 * px + 2];
                } else {
                    const int bit = px * bpp;
                    const int index = (row[bit / 8] >> (8 - bpp - bit % 8)) & ((1 << bpp) - 1);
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

int PlEmfReadHeader(const char* path, PlEmfHeader* header)
{
    std::vector<uint8_t> file;
    std::vector<Reader> records;
    if (!header || !readFile(path, file) || !splitRecords(file, records))
        return fail(1, "not a metafile whose records hold together");
    return parseHeader(records.front(), *header) ? 0 : fail(1, "metafile header cut short");
}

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
    const double pxPerMm = header.deviceMm[1] > 0 ? double(header.deviceSize[1]) / header.deviceMm[1] : 1;
    Player player(canvas, kTextPoints * kMmPerPoint * pxPerMm);
    for (size_t i = 1; i < records.size(); ++i)
        if (!player.play(records[i]))
            return fail(1, "metafile record " + std::to_string(i) + " does not hold together");
    return 0;
}
