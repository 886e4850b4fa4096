// Enhanced metafile contexts: a recorder of the standard EMF records the plot
// devices need, written little-endian straight into the file.
#include "emf_records.h"
#include "platform_internal.h"

#include <cstdio>
#include <cstring>
#include <limits>

using namespace morvel::platform;
using namespace morvel::platform::emf;

// Records drawing calls as metafile records in a file and tracks what the closing header must
// state: bytes, records, handles and the bounds of what was drawn. PlEmfCreate opens the file,
// writes a provisional header and returns a device context that holds this state. Drawing calls
// then go through record, which checks the context, lets a callback fill the body and update the
// state, and appends the result with writeAll. PlEmfClose adds the end record, rewrites the header
// over the first one and deletes the context. Objects must be created before they are selected,
// and a path must be begun and ended before it is stroked or filled.
struct EmfRecording {
    FILE* file = nullptr;
    // Set by the first failed write and never cleared: later drawing calls are refused, and
    // closing reports the failure.
    bool failed = false;
    // Both counts include the provisional header, so the rewrite at closing must not count it
    // again.
    uint32_t bytes = 0, records = 0;
    int frame[4] = {};
    int deviceSize[2] = {}, deviceMm[2] = {};
    // Object table: slot i in use; slot 0 is never handed out.
    std::vector<uint8_t> slots = std::vector<uint8_t>(1, 1);
    // Runs parallel to slots. A freed slot keeps its old kind here, so slots has to be tested
    // first.
    std::vector<uint32_t> kinds = std::vector<uint32_t>(1, 0);
    // Size of the table including slot 0, so it starts at 1. It never shrinks when objects are
    // deleted.
    uint16_t handles = 1;
    // The current selection of each kind, starting with stock objects. A selected object cannot be
    // deleted.
    PlGdiObject pen = PL_BLACK_PEN, brush = PL_WHITE_BRUSH, palette = PL_DEFAULT_PALETTE;
    // What was drawn, and the path being built.
    Box drawn, path;
    // True between begin and end only. The path's box outlives it, because stroking and filling
    // come after the end.
    bool inPath = false;
    int curX = 0, curY = 0;

    // Covers a creation that fails after the file was opened. PlEmfClose clears the pointer after
    // its own fclose, so the file is not closed twice.
    ~EmfRecording()
    {
        if (file)
            std::fclose(file);
    }
};

namespace {

// Gatekeeper for the drawing calls: gives the state of a live metafile context whose writes have
// all succeeded so far. The pointer is borrowed from the context and must not be kept beyond it.
EmfRecording* recording(HDC dc)
{
    if (!isLiveDc(dc) || dc->kind != PL_DC_METAFILE || !dc->emf)
        return fail<EmfRecording*>(nullptr, "not a metafile context");
    EmfRecording* r = dc->emf.get();
    if (r->failed)
        return fail<EmfRecording*>(nullptr, "the metafile's recording failed");
    return r;
}

bool writeAll(EmfRecording& r, const Writer& w)
{
    // The limit is tested by subtraction because the sum could wrap. With 4294967290 bytes written
    // there is room for 5 more, so a 12-byte record is refused before anything reaches the file.
    const std::vector<uint8_t>& b = w.bytes();
    if (r.failed || b.size() > std::numeric_limits<uint32_t>::max() - r.bytes ||
        std::fwrite(b.data(), 1, b.size(), r.file) != b.size()) {
        // A short write may leave part of a record in the file, so nothing can be appended after
        // it.
        r.failed = true;
        return false;
    }
    r.bytes += uint32_t(b.size());
    ++r.records;
    return true;
}

// One record: its type, then what fill writes; the size is set at the end.
template <typename F>
int record(HDC dc, uint32_t type, F fill)
{
    // The callback may change the state before the write is known to succeed. That is harmless,
    // since a failed write bars further drawing. A callback that refuses must do so before it
    // changes anything, because the recording then goes on.
    EmfRecording* r = recording(dc);
    if (!r)
        return 1;
    Writer w(type);
    // The callback has already reported its own reason, so no second message is set here.
    if (!fill(*r, w))
        return 1;
    w.finish();
    return writeAll(*r, w) ? 0 : fail(1, "metafile write failed");
}

void writeHeader(Writer& w, const EmfRecording& r)
{
    const Box& b = r.drawn;
    // An empty box is written with its right and bottom edges one less than its left and top,
    // since edges are inclusive and 0, 0, 0, 0 would mean one pixel.
    if (b.empty()) {
        w.i32(0), w.i32(0), w.i32(-1), w.i32(-1);
    } else {
        w.i32(b.x0), w.i32(b.y0), w.i32(b.x1), w.i32(b.y1);
    }
    for (int v : r.frame)
        w.i32(v);
    w.u32(kSignature);
    w.u32(kVersion);
    // These totals are right only once the end record has been written. In the provisional header
    // both are still 0.
    w.u32(r.bytes);
    w.u32(r.records);
    w.u16(r.handles);
    w.u16(0);
    w.u32(0), w.u32(0);  // no description
    w.u32(0);            // no palette entries in the end record
    w.i32(r.deviceSize[0]), w.i32(r.deviceSize[1]);
    w.i32(r.deviceMm[0]), w.i32(r.deviceMm[1]);
    w.u32(0), w.u32(0), w.u32(0);  // no pixel format, no OpenGL records
    // The same size again in micrometres: 210 mm becomes 210000.
    w.i32(r.deviceMm[0] * 1000), w.i32(r.deviceMm[1] * 1000);
}

// Takes the lowest free slot before growing the table. After objects 1 and 2 are made and 1 is
// deleted, the next one is 1 again and the handle count stays 3. Returns 0 when full, which is no
// valid handle.
PlGdiObject newObject(EmfRecording& r, uint32_t kind)
{
    for (size_t i = 1; i < r.slots.size(); ++i)
        if (!r.slots[i]) {
            r.slots[i] = 1;
            r.kinds[i] = kind;
            return PlGdiObject(i);
        }
    // Keeps the table at 65535 slots at most, so its size fits the header's 16-bit handle count.
    if (r.slots.size() >= 0xffff)
        return 0;
    r.slots.push_back(1);
    r.kinds.push_back(kind);
    r.handles = uint16_t(r.slots.size());
    return PlGdiObject(r.slots.size() - 1);
}

// Returns 0 for anything that cannot be selected: a freed slot, a number beyond the table, or slot
// 0, whose kind is 0.
uint32_t kindOf(const EmfRecording& r, PlGdiObject o)
{
    switch (o) {
    case PL_BLACK_PEN: return kPen;
    case PL_WHITE_BRUSH: return kBrush;
    case PL_DEFAULT_PALETTE: return kPalette;
    default: return o < r.slots.size() && r.slots[o] ? r.kinds[o] : 0;
    }
}

// Creates an object with its record; a record that cannot be written gives
// its slot back.
template <typename F>
PlGdiObject createObject(HDC dc, uint32_t type, uint32_t kind, F fill)
{
    EmfRecording* r = recording(dc);
    if (!r)
        return 0;
    const PlGdiObject o = newObject(*r, kind);
    if (!o)
        return fail<PlGdiObject>(0, "the metafile's object table is full");
    // The handle goes first in the body, ahead of what the caller's callback writes.
    if (record(dc, type, [&](EmfRecording&, Writer& w) {
            w.u32(o);
            return fill(w);
        }) != 0) {
        r->slots[o] = 0;
        return 0;
    }
    return o;
}

// Shared by stroke and fill. The path's box becomes the record's bounds and only now joins the
// drawn area, so a path that is never painted does not widen the header's bounds. Clearing the box
// uses the path up.
int pathEnd(HDC dc, uint32_t type)
{
    return record(dc, type, [](EmfRecording& r, Writer& w) {
        if (r.inPath)
            return fail(false, "a path is still open");
        w.box(r.path);
        r.drawn.add(r.path);
        r.path = Box{};
        return true;
    });
}

}  // namespace

HDC PlEmfCreate(HDC reference, const char* path, const int frame[4])
{
    if (!isLiveDc(reference) || !path || !frame)
        return fail<HDC>(nullptr, "a metafile needs a reference context, a path and a frame");
    auto rec = std::make_shared<EmfRecording>();
    rec->file = std::fopen(path, "wb");
    if (!rec->file)
        return fail<HDC>(nullptr, std::string("cannot create the metafile ") + path);
    std::memcpy(rec->frame, frame, sizeof rec->frame);
    const PlDcPage& page = reference->page;
    // Falls back to the reference context's own pixel size when its page gives no resolution.
    rec->deviceSize[0] = page.horzRes > 0 ? page.horzRes : reference->width;
    rec->deviceSize[1] = page.vertRes > 0 ? page.vertRes : reference->height;
    rec->deviceMm[0] = page.horzSize;
    rec->deviceMm[1] = page.vertSize;
    // The header is written first as a place holder, then again at the end.
    Writer header(kHeader);
    // Reserves the header's space. The final header has the same length, so it can replace this
    // one without touching the records behind it.
    writeHeader(header, *rec);
    header.finish();
    if (!writeAll(*rec, header))
        return fail<HDC>(nullptr, std::string("cannot write the metafile ") + path);

    // The page, mapping and size are copied, so later changes to the reference context's own
    // values do not reach the recording.
    auto* dc = new PlDc;
    dc->kind = PL_DC_METAFILE;
    dc->page = reference->page;
    dc->mapping = reference->mapping;
    dc->width = reference->width;
    dc->height = reference->height;
    dc->emf = rec;
    registerDc(dc);
    return dc;
}

int PlEmfClose(HDC dc)
{
    // Checked here rather than through recording, which refuses a failed recording: that one must
    // still be closed and its context deleted.
    if (!isLiveDc(dc) || dc->kind != PL_DC_METAFILE || !dc->emf)
        return fail(1, "not a metafile context");
    EmfRecording& r = *dc->emf;
    Writer eof(kEof);
    eof.u32(0);      // no palette entries
    eof.u32(16);     // where they would start
    eof.u32(kEofSize);
    eof.finish();
    // The end record has to be counted before the header is built from the totals.
    bool ok = !r.failed && writeAll(r, eof);
    if (ok) {
        Writer header(kHeader);
        writeHeader(header, r);
        header.finish();
        // Written directly, not through writeAll, which would add the header to the totals a
        // second time.
        ok = std::fseek(r.file, 0, SEEK_SET) == 0 &&
             std::fwrite(header.bytes().data(), 1, header.bytes().size(), r.file) == header.bytes().size();
    }
    // fclose stands first so that it runs even after an earlier failure. Its result counts too, as
    // buffered data may only reach the disk here.
    ok = std::fclose(r.file) == 0 && ok;
    r.file = nullptr;
    // Ends the context whether or not the writes succeeded, so the caller must not use the handle
    // again. The reference r is not used past this point.
    PlDcDelete(dc);
    return ok ? 0 : fail(1, "metafile write failed");
}

PlGdiObject PlEmfCreatePen(HDC dc, uint32_t style, int width, PlColorRef color)
{
    return createObject(dc, kCreatePen, kPen, [&](Writer& w) {
        w.u32(style);
        // The record stores the width as a point, of which only x is used.
        w.i32(width), w.i32(0);
        w.u32(color);
        return true;
    });
}

PlGdiObject PlEmfExtCreatePen(HDC dc, uint32_t style, int width, PlColorRef color, int dashCount,
                              const uint32_t* dashes)
{
    if (dashCount < 0 || dashCount > kPlMaxDashes || (dashCount > 0 && !dashes))
        return fail<PlGdiObject>(0, "a pen has 0 to 255 dash lengths");
    return createObject(dc, kExtCreatePen, kPen, [&](Writer& w) {
        w.u32(0), w.u32(0), w.u32(0), w.u32(0);  // no brush bitmap
        w.u32(style);
        w.u32(uint32_t(width));
        w.u32(kBrushSolid);
        w.u32(color);
        w.u32(0);
        w.u32(uint32_t(dashCount));
        for (int i = 0; i < dashCount; ++i)
            w.u32(dashes[i]);
        return true;
    });
}

PlGdiObject PlEmfCreateSolidBrush(HDC dc, PlColorRef color)
{
    return createObject(dc, kCreateBrushIndirect, kBrush, [&](Writer& w) {
        w.u32(kBrushSolid);
        w.u32(color);
        w.u32(0);
        return true;
    });
}

PlGdiObject PlEmfCreatePalette(HDC dc, int count, const uint8_t* rgb)
{
    if (count < 1 || count > 256 || !rgb)
        return fail<PlGdiObject>(0, "a palette has 1 to 256 entries");
    return createObject(dc, kCreatePalette, kPalette, [&](Writer& w) {
        w.u16(kPaletteVersion);
        w.u16(uint16_t(count));
        // Reads three bytes per entry and writes four, the last being a flags byte of 0. The
        // caller's array must hold 3 * count bytes.
        for (int i = 0; i < count; ++i)
            w.u8(rgb[3 * i]), w.u8(rgb[3 * i + 1]), w.u8(rgb[3 * i + 2]), w.u8(0);
        return true;
    });
}

// The object's kind picks both the record type and the selection it replaces. Returns the previous
// object so that the caller can restore it, or 0 on failure.
PlGdiObject PlEmfSelectObject(HDC dc, PlGdiObject object)
{
    EmfRecording* r = recording(dc);
    if (!r)
        return 0;
    const uint32_t kind = kindOf(*r, object);
    if (!kind)
        return fail<PlGdiObject>(0, "no such object in the metafile");
    PlGdiObject& current = kind == kPen ? r->pen : kind == kBrush ? r->brush : r->palette;
    if (record(dc, kind == kPalette ? kSelectPalette : kSelectObject, [&](EmfRecording&, Writer& w) {
            w.u32(object);
            return true;
        }) != 0)
        return 0;
    // The selection changes only after its record is written, so a failure leaves the old one in
    // place.
    const PlGdiObject previous = current;
    current = object;
    return previous;
}

int PlEmfDeleteObject(HDC dc, PlGdiObject object)
{
    EmfRecording* r = recording(dc);
    if (!r)
        return 1;
    // Stock objects hold no slot, so deleting one succeeds without a record.
    if (object & kStockBit)
        return 0;
    if (!kindOf(*r, object))
        return fail(1, "no such object in the metafile");
    if (object == r->pen || object == r->brush || object == r->palette)
        return fail(1, "a selected object cannot be deleted");
    if (record(dc, kDeleteObject, [&](EmfRecording&, Writer& w) {
            w.u32(object);
            return true;
        }) != 0)
        return 1;
    // Frees the number for the next object created, of whatever kind.
    r->slots[object] = 0;
    return 0;
}

int PlEmfRealizePalette(HDC dc)
{
    return record(dc, kRealizePalette, [](EmfRecording&, Writer&) { return true; });
}

int PlEmfSetBkMode(HDC dc, int mode)
{
    if (mode != PL_TRANSPARENT && mode != PL_OPAQUE)
        return fail(1, "no such background mode");
    return record(dc, kSetBkMode, [&](EmfRecording&, Writer& w) {
        w.u32(uint32_t(mode));
        return true;
    });
}

int PlEmfSetBkColor(HDC dc, PlColorRef color)
{
    return record(dc, kSetBkColor, [&](EmfRecording&, Writer& w) {
        w.u32(color);
        return true;
    });
}

int PlEmfSetTextAlign(HDC dc, uint32_t align)
{
    return record(dc, kSetTextAlign, [&](EmfRecording&, Writer& w) {
        w.u32(align);
        return true;
    });
}

int PlEmfBeginPath(HDC dc)
{
    return record(dc, kBeginPath, [](EmfRecording& r, Writer&) {
        r.inPath = true;
        r.path = Box{};
        return true;
    });
}

int PlEmfEndPath(HDC dc)
{
    return record(dc, kEndPath, [](EmfRecording& r, Writer&) {
        if (!r.inPath)
            return fail(false, "no path is open");
        r.inPath = false;
        return true;
    });
}

// Outside a path a move only sets the position and leaves the drawn bounds alone, since nothing is
// painted.
int PlEmfMoveTo(HDC dc, int x, int y)
{
    return record(dc, kMoveToEx, [&](EmfRecording& r, Writer& w) {
        w.i32(x), w.i32(y);
        r.curX = x, r.curY = y;
        if (r.inPath)
            r.path.add(x, y);
        return true;
    });
}

int PlEmfLineTo(HDC dc, int x, int y)
{
    return record(dc, kLineTo, [&](EmfRecording& r, Writer& w) {
        w.i32(x), w.i32(y);
        // The start point is added as well as the end, because a move outside a path did not count
        // it. A move to 10, 20 and a line to 50, 5 give bounds of 10 to 50 across and 5 to 20
        // down.
        if (r.inPath) {
            r.path.add(r.curX, r.curY);
            r.path.add(x, y);
        } else {
            r.drawn.add(r.curX, r.curY);
            r.drawn.add(x, y);
        }
        r.curX = x, r.curY = y;
        return true;
    });
}

int PlEmfCloseFigure(HDC dc)
{
    return record(dc, kCloseFigure, [](EmfRecording& r, Writer&) {
        return r.inPath || fail(false, "no path is open");
    });
}

int PlEmfStrokePath(HDC dc)
{
    return pathEnd(dc, kStrokePath);
}

int PlEmfFillPath(HDC dc)
{
    return pathEnd(dc, kFillPath);
}

int PlEmfStrokeAndFillPath(HDC dc)
{
    return pathEnd(dc, kStrokeAndFillPath);
}

int PlEmfTextOut(HDC dc, int x, int y, const char* text)
{
    if (!text)
        return fail(1, "no text");
    const size_t n = std::strlen(text);
    // The record's own size field must hold the text and its spacing.
    if (n > kMaxTextChars)
        return fail(1, "text too long for one metafile record");
    return record(dc, kExtTextOutW, [&](EmfRecording& r, Writer& w) {
        // The text's extent is not measured: the bounds hold just the reference point.
        Box b;
        b.add(x, y);
        w.box(b);
        r.drawn.add(b);
        w.u32(kGmCompatible);
        w.f32(0), w.f32(0);
        w.i32(x), w.i32(y);
        w.u32(uint32_t(n));
        const uint32_t stringOffset = kExtTextOutFixed;
        // Two bytes per character, rounded up to a multiple of 4. Five characters take 10 bytes
        // and reserve 12, so the spacing array begins 12 bytes after the string.
        const uint32_t stringBytes = uint32_t((n * 2 + 3) / 4 * 4);
        w.u32(stringOffset);
        w.u32(0);  // no options
        w.i32(0), w.i32(0), w.i32(-1), w.i32(-1);
        w.u32(stringOffset + stringBytes);
        // The cast to an unsigned byte stops sign extension: byte 0xE9 must become 0x00E9, not
        // 0xFFE9.
        for (size_t i = 0; i < n; ++i)
            w.u16(uint8_t(text[i]));  // single-byte text read as Latin-1
        // Writes the rounding bytes counted in stringBytes. Without them the spacing would not lie
        // at the offset given above.
        w.pad4();
        for (size_t i = 0; i < n; ++i)
            w.u32(0);  // the reference font spaces the glyphs
        return true;
    });
}

int PlEmfStretchBlt(HDC dc, int x, int y, int width, int height, HBITMAP source, int sx, int sy, int sw, int sh)
{
    int bw = 0, bh = 0, bpp = 0;
    const uint8_t* rgba = PlBitmapPixels(source);
    DibLayout layout;
    // Asks for a 24-bit layout whatever the source's depth, as the pixels are read as four bytes
    // each and alpha is dropped.
    if (!rgba || PlBitmapInfo(source, &bw, &bh, &bpp) != 0 || !dibLayout(bw, bh, 24, 0, layout))
        return fail(1, "the source bitmap's size is not one a metafile holds");
    // The record's rows: bottom-up, blue, green, red, padded to 4 bytes.
    std::vector<uint8_t> bits(layout.bitsBytes, 0);
    // Row 0 of the record is the last row of the source. The buffer starts zeroed, so the padding
    // at the end of a row stays 0.
    for (int row = 0; row < bh; ++row) {
        const uint8_t* from = rgba + size_t(bh - 1 - row) * size_t(bw) * 4;
        uint8_t* to = bits.data() + size_t(row) * layout.rowBytes;
        for (int i = 0; i < bw; ++i)
            to[3 * i] = from[4 * i + 2], to[3 * i + 1] = from[4 * i + 1], to[3 * i + 2] = from[4 * i];
    }
    return record(dc, kStretchBlt, [&](EmfRecording& r, Writer& w) {
        Box b;
        b.add(x, y);
        // Bounds are inclusive: x 10 with width 4 ends at 13.
        b.add(x + width - 1, y + height - 1);
        w.box(b);
        r.drawn.add(b);
        w.i32(x), w.i32(y), w.i32(width), w.i32(height);
        w.u32(PL_SRCCOPY);
        w.i32(sx), w.i32(sy);
        const float identity[6] = {1, 0, 0, 1, 0, 0};
        for (float f : identity)
            w.f32(f);
        w.u32(0);  // background colour of the source
        w.u32(0);  // colours of the table are RGB
        // Offsets and sizes of the bitmap header and the pixels. The pixels follow the header at
        // once, so the writes below must keep this order and these lengths.
        w.u32(kStretchBltFixed);
        w.u32(layout.infoBytes);
        w.u32(kStretchBltFixed + layout.infoBytes);
        w.u32(layout.bitsBytes);
        w.i32(sw), w.i32(sh);
        w.u32(kInfoHeaderSize);
        // A positive height marks the rows as bottom-up, matching the order they were copied in.
        w.i32(bw), w.i32(bh);
        w.u16(1), w.u16(24);
        w.u32(0), w.u32(layout.bitsBytes);
        w.i32(0), w.i32(0);
        w.u32(0), w.u32(0);
        w.raw(bits.data(), bits.size());
        return true;
    });
}
