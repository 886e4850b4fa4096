// Morvel_Platform: the drawing surfaces, GL contexts and screen facts the
// display library runs on. Every GL and EGL call goes through libepoxy.
//
// A device context (HDC) is a drawing surface; a GL context (HGLRC) is a
// desktop OpenGL compatibility-profile context. Both are opaque handles of
// this layer. Functions that fail answer null (or non-zero) and leave the
// reason in PlLastError(); a successful call leaves it as it was.
#pragma once

#include <cstdint>

#include <morvel/export.h>

struct PlDc;
struct PlGlContext;
typedef PlDc* HDC;
typedef PlGlContext* HGLRC;

// What a device context draws on. Only pbuffers and windows carry a GL
// surface; printer and metafile contexts are for the plot devices.
enum PlDcKind {
    PL_DC_NONE = 0, // not a device context of this layer
    PL_DC_PBUFFER = 1,
    PL_DC_WINDOW = 2,
    PL_DC_PRINTER = 3,
    PL_DC_METAFILE = 4,
    PL_DC_HOST = 5, // surfaces the host made current with its own EGL or GLX calls
};

// A requested pixel format. Bits are minimums; a window's format is also
// held to the window's own visual. Window surfaces are double-buffered and
// pbuffers single-buffered, whatever the format.
struct PlPixelFormat {
    int colorBits = 24; // red + green + blue
    int alphaBits = 0;
    int depthBits = 24;
    int stencilBits = 1;
};

// --- Device contexts -------------------------------------------------------

// Off-screen surface on the headless (surfaceless) display, RGBA8 with 24
// depth and 8 stencil bits; its pixel format is set at creation. Refuses a
// size of 0 or less, or over the EGL pbuffer limits.
MORVEL_PLATFORM_API HDC PlDcCreatePbuffer(int width, int height);
// Surface of an X11 window that the host owns (`xdisplay` is its Display*).
// It gets its surface when its pixel format is set. The window and the
// display stay the host's; the display must outlive PlShutdown().
MORVEL_PLATFORM_API HDC PlDcCreateWindow(void* xdisplay, unsigned long window);
// Releases the surface; a DC that is current is made not current first.
MORVEL_PLATFORM_API int PlDcDelete(HDC dc);
MORVEL_PLATFORM_API PlDcKind PlDcKindOf(HDC dc);
// Size in pixels now (a window's size follows the window); non-zero on failure.
MORVEL_PLATFORM_API int PlDcSize(HDC dc, int* width, int* height);
// 1 for a double-buffered surface, 0 for single-buffered or no surface.
MORVEL_PLATFORM_API int PlDcIsDoubleBuffered(HDC dc);

// The best format of the DC's display for `want`: a positive index, 0 when
// none fits.
MORVEL_PLATFORM_API int PlDcChoosePixelFormat(HDC dc, const PlPixelFormat* want);
// Sets the format once; setting the same format again is accepted, another
// one refused. Non-zero on failure.
MORVEL_PLATFORM_API int PlDcSetPixelFormat(HDC dc, int format);
// The format set on the DC, 0 when none is set yet.
MORVEL_PLATFORM_API int PlDcGetPixelFormat(HDC dc);

// --- GL contexts -----------------------------------------------------------

// A context for the DC's display and pixel format; with `share`, textures,
// buffers and programs are shared with that context. Null on failure.
MORVEL_PLATFORM_API HGLRC PlGlCreateContext(HDC dc, HGLRC share);
// A current context is made not current first. A host's context is only
// forgotten: it stays the host's, current or not.
MORVEL_PLATFORM_API int PlGlDeleteContext(HGLRC rc);
// Makes the pair current on this thread; (null, null) releases the current
// pair. Non-zero on failure, leaving the previous pair current.
MORVEL_PLATFORM_API int PlGlMakeCurrent(HDC dc, HGLRC rc);
// The pair current on this thread, whoever made it: a context and surfaces
// that the host made current through EGL or GLX itself are adopted as host
// handles (the DC of kind PL_DC_HOST), the same handles each time they are
// seen. Null when no desktop GL context is current.
MORVEL_PLATFORM_API HDC PlGlCurrentDc();
MORVEL_PLATFORM_API HGLRC PlGlCurrentContext();
// 1 when a desktop GL context, the layer's or a host's, is current on the
// thread: PlGlCurrentContext() without adopting or looking up handles, cheap
// enough for a check at every buffer entry.
MORVEL_PLATFORM_API int PlGlContextIsCurrent();
// Number of the context's share group: contexts with one number see the
// same textures, buffers and programs. A host's context is a group of its
// own, since EGL and GLX do not tell whom it shares with. 0 for no context.
MORVEL_PLATFORM_API unsigned long PlGlShareGroup(HGLRC rc);
// Shows the back buffer of a double-buffered DC that is current; no effect
// on a pbuffer. Non-zero on failure.
MORVEL_PLATFORM_API int PlSwapBuffers(HDC dc);
// Frames to wait between swaps (0: no wait) for the current DC.
MORVEL_PLATFORM_API int PlSwapInterval(int interval);
// Address of a GL or EGL entry point, null when unknown.
MORVEL_PLATFORM_API void* PlGlProcAddress(const char* name);

// The hidden surface and context that start-up draws in when the host has
// none: a 1 x 1 pbuffer and a context on it, made current. Non-zero on failure.
MORVEL_PLATFORM_API int PlTempContextCreate(HDC* dc, HGLRC* rc);
// Deletes them and makes current again the pair that was current before
// PlTempContextCreate (a host's own pair included), when there was one and
// it still exists.
MORVEL_PLATFORM_API int PlTempContextDelete(HDC dc, HGLRC rc);

// Releases a current pair of this layer (a host's stays current), deletes
// every DC and context still alive, forgets the host's, and terminates the
// EGL displays this layer opened. The only place displays are terminated.
MORVEL_PLATFORM_API void PlShutdown();

// --- Screen ----------------------------------------------------------------

// From the X11 screen when DISPLAY names one that answers, else from the
// configuration ("Tq.ScreenWidth", "Tq.ScreenHeight", "Tq.ScreenDpi"),
// else 1920 x 1080 at 96 dpi. Sizes in millimetres are never 0.
MORVEL_PLATFORM_API void PlScreenSize(int* width, int* height);
MORVEL_PLATFORM_API void PlScreenSizeMM(int* width, int* height);
MORVEL_PLATFORM_API int PlScreenDpi();

// --- Fonts -----------------------------------------------------------------
// Through fontconfig and FreeType. Family names are UTF-8.

// The file of the face fontconfig matches for `family` (regular weight,
// upright; a substitute when no installed face has that name): its bytes in
// a new TqMemAlloc block in *bytes, their number in *count. A face inside a
// TrueType collection comes as that face's own font file, cut from the
// collection. Non-zero, with *bytes null and *count 0, when no font file can
// be read.
MORVEL_PLATFORM_API int PlFontFileBytes(const char* family, void** bytes, int* count);
// Face `index` (from 0) of the TrueType collection of `size` bytes as a font
// file of its own, in a new TqMemAlloc block. Non-zero, with *bytes null and
// *count 0, for bytes that are no collection, a face it does not hold, or
// tables that lie beyond its end.
MORVEL_PLATFORM_API int PlFontCollectionFace(const void* collection, int size, int index, void** bytes, int* count);
// Calls report(family, user) for each installed TrueType face with the
// face's first family name; a family with several styles comes more than
// once. Non-zero when fontconfig cannot list fonts.
MORVEL_PLATFORM_API int PlFontFamilies(void (*report)(const char* family, void* user), void* user);
// Sets table[cp] to 1 for every code point cp below `size` that the
// family's regular face has a glyph for; leaves the rest. Non-zero when no
// installed face carries that family name.
MORVEL_PLATFORM_API int PlFontCoverage(const char* family, unsigned char* table, int size);
// The message font of the desktop: the family fontconfig gives for
// "sans-serif" (at most size bytes with the terminator), its pixel height
// (9 points at the screen's dpi) and its ascent in pixels at that height.
// Non-zero when there is none.
MORVEL_PLATFORM_API int PlMessageFont(char* family, int size, int* height, int* ascent);

// --- Display devices -------------------------------------------------------

// Display device `index` of the machine: 1 with *remote telling whether it
// belongs to a remote session, 0 past the last. Device 0 is the local
// display, listed whether or not an X server answers: text and pictures are
// drawn into GL surfaces, which need no screen.
MORVEL_PLATFORM_API int PlDisplayDevice(int index, int* remote);

// --- Diagnostics -----------------------------------------------------------

// Debugger output: written to stderr only when MORVEL_DEBUG is set.
MORVEL_PLATFORM_API void PlDebugOut(const char* text);
// Why the last failing call of this layer failed; "" when none has.
MORVEL_PLATFORM_API const char* PlLastError();

// --- Video controllers -------------------------------------------------------

// One graphics adapter as far as this machine tells it. A property that
// cannot be found has its has* flag 0 and its value empty or 0.
struct PlVideoController {
    char name[256];
    char driverDate[32]; // month-day-year
    char driverVersion[128];
    int memoryMB;
    int bitsPerPixel;
    int horizontalRes;
    int verticalRes;
    unsigned char hasName, hasDriverDate, hasDriverVersion, hasMemory, hasBits, hasHorizontal, hasVertical;
};

// The adapters under /sys/class/drm; without any, the one behind the
// current GL context (else the headless EGL display), described from its
// GL and EGL strings. Writes at most `capacity` records and their number in
// *count. Non-zero when no adapter can be described at all.
MORVEL_PLATFORM_API int PlVideoControllers(PlVideoController* out, int capacity, int* count);

// --- Processes ---------------------------------------------------------------

// What PlProcessRun hands each chunk of the child's standard output to.
typedef void (*PlOutputFn)(const char* data, int length, void* user);

// Answer of PlProcessRun for a child that this layer had to end.
#define PL_PROCESS_ENDED 2

// Runs the program at the full path `program` with the argument vector
// `argv` (argv[0] first, a null entry last), never through a shell: every
// entry reaches the program as one argument, whatever characters it holds.
// The child runs in a process group of its own with standard input and
// standard error on /dev/null; its standard output comes through a pipe in
// chunks of at most 16,384 bytes, each handed to `onOutput` (may be null).
// A child that writes nothing for `silenceMs` milliseconds, or that has not
// ended 1000 ms after it closed its output, is ended with its whole process
// group. Answers the child's exit code, PL_PROCESS_ENDED when it had to be
// ended (or died of a signal), -1 when it could not be started.
MORVEL_PLATFORM_API int PlProcessRun(const char* program, const char* const* argv, int silenceMs,
                                     PlOutputFn onOutput, void* user);

// Creates an empty file of a unique name in `folder`, readable and writable
// by the user only, and writes its path into `path` (size bytes). 0, or
// non-zero (nothing created) when the folder refuses or the path does not fit.
MORVEL_PLATFORM_API int PlTempFile(const char* folder, char* path, int size);

// --- Printers ------------------------------------------------------------------
// The printers come from the configuration when it names any: "Tq.Printer<n>"
// (n from 1, the first missing number ends the list) is a printer's name, with
// "Tq.Printer<n>.Port", ".Driver", ".Status", ".Resolution" (dpi, default 600),
// ".Server" and ".Share" (of a shared printer), ".Papers" (paper codes,
// comma-separated; default every paper of the
// standard set), ".Bins" (bin codes; default the automatic bin; an empty value
// for none) and ".Margins" (millimetres: left, top, right, bottom; default 0).
// "Tq.PrinterDefault" names the default printer. Without a configured list
// the destinations of a running CUPS server are the printers; without a
// server there are none. The list is read afresh by every call.

// Paper codes of the printer device modes (lengths in tenths of a millimetre).
enum PlPaperCode {
    PL_PAPER_LETTER = 1,
    PL_PAPER_TABLOID = 3,
    PL_PAPER_LEDGER = 4,
    PL_PAPER_LEGAL = 5,
    PL_PAPER_EXECUTIVE = 7,
    PL_PAPER_A3 = 8,
    PL_PAPER_A4 = 9,
    PL_PAPER_A5 = 11,
    PL_PAPER_B4 = 12,
    PL_PAPER_B5 = 13,
    PL_PAPER_A2 = 66,
    PL_PAPER_USER = 256, // the device mode's own length and width
};

// Bin (tray) codes.
enum PlBinCode {
    PL_BIN_UPPER = 1,
    PL_BIN_LOWER = 2,
    PL_BIN_MIDDLE = 3,
    PL_BIN_MANUAL = 4,
    PL_BIN_ENVELOPE = 5,
    PL_BIN_AUTO = 7,
    PL_BIN_CASSETTE = 14,
};

constexpr int kPlPrinterNameSize = 256;

// What a printer answers about itself. Strings are always terminated; a name
// that would not fit its field is left empty.
struct PlPrinterInfo {
    char name[kPlPrinterNameSize];
    char port[kPlPrinterNameSize];
    char driver[kPlPrinterNameSize];
    char server[kPlPrinterNameSize]; // empty for a local printer
    char share[kPlPrinterNameSize];
    unsigned status;
    int resolution;      // dots per inch, both ways
    double margins[4];   // unprintable margins in mm: left, top, right, bottom
};

// Printer device mode: the page a plot asks for. Field names follow the
// driver records whose roles they keep; dmFields tells which were set.
struct PlDevMode {
    char dmDeviceName[32];
    uint16_t dmSize;       // bytes of this record
    uint32_t dmFields;
    int16_t dmOrientation; // 1 portrait, 2 landscape
    int16_t dmPaperSize;   // a paper code; PL_PAPER_USER: length and width below
    int16_t dmPaperLength; // tenths of a millimetre
    int16_t dmPaperWidth;
    int16_t dmCopies;
    int16_t dmDefaultSource; // a bin code
    int16_t dmPrintQuality;  // dots per inch
    int16_t dmColor;         // 1 monochrome, 2 colour
    int16_t dmYResolution;
};

enum PlDevModeField : uint32_t {
    PL_DM_ORIENTATION = 0x1,
    PL_DM_PAPERSIZE = 0x2,
    PL_DM_PAPERLENGTH = 0x4,
    PL_DM_PAPERWIDTH = 0x8,
    PL_DM_COPIES = 0x100,
    PL_DM_DEFAULTSOURCE = 0x200,
    PL_DM_PRINTQUALITY = 0x400,
    PL_DM_COLOR = 0x800,
    PL_DM_YRESOLUTION = 0x2000,
};

// Modes of PlPrinterDocumentProperties, and what its dialog answers.
enum PlDocProps {
    PL_DM_OUT_BUFFER = 2,
    PL_DM_IN_PROMPT = 4,
    PL_DM_IN_BUFFER = 8,
    PL_IDOK = 1,
    PL_IDCANCEL = 2,
};

// The number of printers; names of printers (name null) that would not fit
// still count.
MORVEL_PLATFORM_API int PlPrinterCount();
// The first capacity printers of the list into out; answers how many
// printers there are.
MORVEL_PLATFORM_API int PlPrinterList(PlPrinterInfo* out, int capacity);
// Printer index (0-based) of the list. Non-zero when there is none.
MORVEL_PLATFORM_API int PlPrinterGet(int index, PlPrinterInfo* out);
// The printer of that name (case-sensitive). Non-zero when none has it.
MORVEL_PLATFORM_API int PlPrinterFind(const char* name, PlPrinterInfo* out);
// The default printer's name into a buffer of size bytes: "Tq.PrinterDefault"
// (when it names a listed printer), else the CUPS default. 0 and *length the
// name's characters; with no default *length 0 and answer 0. 1 for a name
// longer than size - 1 (buffer then "", *length the length needed).
MORVEL_PLATFORM_API int PlPrinterDefault(char* name, int size, int* length);

// Device capabilities: what each element of a list holds.
enum PlPrinterCap {
    PL_DC_PAPERS = 2,     // uint16_t paper codes
    PL_DC_PAPERSIZE = 3,  // int32_t width, length pairs in tenths of a millimetre
    PL_DC_BINS = 6,       // uint16_t bin codes
    PL_DC_PAPERNAMES = 16, // char[64]
    PL_DC_BINNAMES = 12,  // char[24]
};
constexpr int kPlPaperNameSize = 64;
constexpr int kPlBinNameSize = 24;
// The printer's list for cap: answers the number of elements and writes at
// most capacity of them into out (null: count only); -1 for an unknown
// printer or capability.
MORVEL_PLATFORM_API int PlPrinterCapabilities(const char* printer, int cap, void* out, int capacity);
// Size and code lookups of the standard papers: 0 and the size in tenths of
// a millimetre (portrait: width <= length); non-zero for an unknown code.
MORVEL_PLATFORM_API int PlPaperSize(int code, int* width, int* length);

// The printer's device mode. mode 0: answers the record's size. With
// PL_DM_OUT_BUFFER the printer's defaults (or, with PL_DM_IN_BUFFER, `in`
// with the fields its dmFields names) are written to out; PL_DM_IN_PROMPT
// stands for the driver's settings dialog, which answers PL_IDOK with the
// record unchanged: no dialog is shown by this layer. A negative answer for
// an unknown printer or missing record.
MORVEL_PLATFORM_API int PlPrinterDocumentProperties(void* parent, const char* printer, PlDevMode* out,
                                                    const PlDevMode* in, int mode);

// Device context of a printer with the page of `mode` (null: the printer's
// defaults). driver "DISPLAY" makes an information context of the screen
// (device ignored). Null for an unknown printer.
MORVEL_PLATFORM_API HDC PlDcCreatePrinter(const char* driver, const char* device, const PlDevMode* mode);

// Device capabilities of a printer or display context.
enum PlDcCapIndex {
    PL_HORZSIZE = 4,   // printable width in millimetres
    PL_VERTSIZE = 6,
    PL_HORZRES = 8,    // printable width in pixels
    PL_VERTRES = 10,
    PL_LOGPIXELSX = 88,
    PL_LOGPIXELSY = 90,
    PL_PHYSICALWIDTH = 110, // the whole paper in pixels
    PL_PHYSICALHEIGHT = 111,
    PL_PHYSICALOFFSETX = 112, // the printable area's corner on the paper, pixels
    PL_PHYSICALOFFSETY = 113,
};
// 0 for a context that has no such value.
MORVEL_PLATFORM_API int PlDcCaps(HDC dc, int index);

// Logical-to-device mapping of a printer or metafile context, as the plot
// devices set it: a mode, window and viewport extents, viewport origin.
enum PlMapMode { PL_MM_TEXT = 1, PL_MM_ISOTROPIC = 7, PL_MM_ANISOTROPIC = 8 };
struct PlDcMapping {
    int mode = PL_MM_TEXT;
    int windowExtX = 1, windowExtY = 1;
    int viewportExtX = 1, viewportExtY = 1;
    int viewportOrgX = 0, viewportOrgY = 0;
};
// Pushes the mapping; answers the new save level (1 for the first), 0 on
// failure.
MORVEL_PLATFORM_API int PlDcSave(HDC dc);
// level > 0: back to that saved level; level < 0: that many levels back.
MORVEL_PLATFORM_API int PlDcRestore(HDC dc, int level);
MORVEL_PLATFORM_API int PlDcSetMapMode(HDC dc, int mode);
// Extents of zero are refused; the isotropic mode keeps one scale for both
// axes as the window and viewport extents imply.
MORVEL_PLATFORM_API int PlDcSetWindowExt(HDC dc, int x, int y);
MORVEL_PLATFORM_API int PlDcSetViewportExt(HDC dc, int x, int y);
MORVEL_PLATFORM_API int PlDcSetViewportOrg(HDC dc, int x, int y);
MORVEL_PLATFORM_API int PlDcGetMapping(HDC dc, PlDcMapping* out);

// Text on a printer or metafile context: each call is kept as a record, in
// order, for whoever writes the context's output (a metafile's recorder).
// escapement: tenths of a degree counter-clockwise; align: PL_TA_* bits.
enum PlTextAlign { PL_TA_LEFT = 0, PL_TA_TOP = 0, PL_TA_RIGHT = 2, PL_TA_CENTER = 6, PL_TA_BOTTOM = 8 };
struct PlDcText {
    int x, y;
    int escapement;
    int align;
    char text[256]; // longer texts are kept whole up to here, terminated
};
MORVEL_PLATFORM_API int PlDcTextOut(HDC dc, int x, int y, const char* text, int escapement, int align);
// The first capacity text records into out; answers how many there are.
MORVEL_PLATFORM_API int PlDcTextRecords(HDC dc, PlDcText* out, int capacity);

// Device-independent bitmaps and logical palettes: what the plot devices
// place under a metafile drawing. Pixels are RGBA bytes, rows from the top.
struct PlBitmap;
struct PlPalette;
typedef PlBitmap* HBITMAP;
typedef PlPalette* HPALETTE;
struct PlPaletteEntry {
    uint8_t red, green, blue, flags;
};
constexpr int kPlPaletteEntries = 256;
// bitsPerPixel as the file had it (1, 4, 8, 24, 32); colours: its colour
// table (at most 256, none above 8 bits per pixel). Null for a size of 0 or
// less, or more than 256 colours.
MORVEL_PLATFORM_API HBITMAP PlBitmapCreate(int width, int height, int bitsPerPixel, const uint8_t* rgba,
                                           const PlPaletteEntry* colours, int colourCount);
MORVEL_PLATFORM_API int PlBitmapInfo(HBITMAP bitmap, int* width, int* height, int* bitsPerPixel);
// The colour table into out (at most capacity); answers its size.
MORVEL_PLATFORM_API int PlBitmapColorTable(HBITMAP bitmap, PlPaletteEntry* out, int capacity);
// The pixels, valid until the bitmap is deleted; null for no bitmap.
MORVEL_PLATFORM_API const uint8_t* PlBitmapPixels(HBITMAP bitmap);
MORVEL_PLATFORM_API int PlBitmapDelete(HBITMAP bitmap);
// A palette of count entries (1 to 256); the halftone palette spreads 6
// levels of each primary over the first 216 entries, then greys.
MORVEL_PLATFORM_API HPALETTE PlPaletteCreate(const PlPaletteEntry* entries, int count);
MORVEL_PLATFORM_API HPALETTE PlPaletteCreateHalftone();
MORVEL_PLATFORM_API int PlPaletteEntries(HPALETTE palette, PlPaletteEntry* out, int capacity);
MORVEL_PLATFORM_API int PlPaletteDelete(HPALETTE palette);

// The user locale's measurement (LC_ALL, LC_MEASUREMENT, LANG): 1 inches,
// 0 millimetres.
MORVEL_PLATFORM_API int PlLocaleMeasuresInches();

// --- Enhanced metafiles ----------------------------------------------------------
// A metafile context records standard EMF records (little-endian) into its
// file as the calls arrive: pens, brushes, palettes, object selection and
// deletion, background mode and colour, paths, text and stretched bitmaps.
// Coordinates are the reference device's pixels. The header, written again
// at the close, carries the frame in hundredths of a millimetre, the bounds
// of what was drawn and the reference device's size. A write that fails
// makes every later call of the context fail; the close still ends the file
// as far as it can.

// A colour as the records hold it: 0x00bbggrr.
typedef uint32_t PlColorRef;
constexpr PlColorRef PlRgb(uint8_t r, uint8_t g, uint8_t b)
{
    return PlColorRef(r) | PlColorRef(g) << 8 | PlColorRef(b) << 16;
}

// An object of a metafile: an index of its object table (from 1), or a
// stock object. 0 is no object (a failure).
typedef uint32_t PlGdiObject;
enum PlStockObject : uint32_t {
    PL_WHITE_BRUSH = 0x80000000,
    PL_BLACK_PEN = 0x80000007,
    PL_DEFAULT_PALETTE = 0x8000000F,
};

enum PlPenStyle : uint32_t {
    PL_PS_SOLID = 0,
    PL_PS_USERSTYLE = 7,
    PL_PS_GEOMETRIC = 0x10000,
};
enum PlBkMode { PL_TRANSPARENT = 1, PL_OPAQUE = 2 };
constexpr uint32_t PL_SRCCOPY = 0x00CC0020;
// Entries of a user pen style.
constexpr int kPlMaxDashes = 255;


// A metafile context on `path` recorded for the reference context's device
// (a printer or display context); frame: left, top, right, bottom in
// hundredths of a millimetre. Null when the file cannot be made.
MORVEL_PLATFORM_API HDC PlEmfCreate(HDC reference, const char* path, const int frame[4]);
// Ends the file (the end record and the final header) and deletes the
// context. Non-zero when any write of the recording failed.
MORVEL_PLATFORM_API int PlEmfClose(HDC dc);

// Object records. Pens: a cosmetic pen of style and width, or an extended
// pen (style with PL_PS_GEOMETRIC, and with PL_PS_USERSTYLE its dash
// lengths, at most kPlMaxDashes). 0 on failure.
MORVEL_PLATFORM_API PlGdiObject PlEmfCreatePen(HDC dc, uint32_t style, int width, PlColorRef color);
MORVEL_PLATFORM_API PlGdiObject PlEmfExtCreatePen(HDC dc, uint32_t style, int width, PlColorRef color,
                                                  int dashCount, const uint32_t* dashes);
MORVEL_PLATFORM_API PlGdiObject PlEmfCreateSolidBrush(HDC dc, PlColorRef color);
// A logical palette of count entries (at most 256) of red, green, blue.
MORVEL_PLATFORM_API PlGdiObject PlEmfCreatePalette(HDC dc, int count, const uint8_t* rgb);
// Selects a pen, brush or palette; answers the one of its kind it replaces
// (a stock object at first), 0 on failure.
MORVEL_PLATFORM_API PlGdiObject PlEmfSelectObject(HDC dc, PlGdiObject object);
// Deletes an object that is not selected; stock objects are kept.
MORVEL_PLATFORM_API int PlEmfDeleteObject(HDC dc, PlGdiObject object);
MORVEL_PLATFORM_API int PlEmfRealizePalette(HDC dc);

MORVEL_PLATFORM_API int PlEmfSetBkMode(HDC dc, int mode);
MORVEL_PLATFORM_API int PlEmfSetBkColor(HDC dc, PlColorRef color);
MORVEL_PLATFORM_API int PlEmfSetTextAlign(HDC dc, uint32_t align);

// Paths: moves and lines between a begin and an end, then stroked with the
// pen, filled with the brush (alternate filling), or both.
MORVEL_PLATFORM_API int PlEmfBeginPath(HDC dc);
MORVEL_PLATFORM_API int PlEmfEndPath(HDC dc);
MORVEL_PLATFORM_API int PlEmfMoveTo(HDC dc, int x, int y);
MORVEL_PLATFORM_API int PlEmfLineTo(HDC dc, int x, int y);
MORVEL_PLATFORM_API int PlEmfCloseFigure(HDC dc);
MORVEL_PLATFORM_API int PlEmfStrokePath(HDC dc);
MORVEL_PLATFORM_API int PlEmfFillPath(HDC dc);
MORVEL_PLATFORM_API int PlEmfStrokeAndFillPath(HDC dc);

// Text of single-byte characters at a point, by the text alignment.
MORVEL_PLATFORM_API int PlEmfTextOut(HDC dc, int x, int y, const char* text);
// The source rectangle of a bitmap stretched onto the destination
// rectangle (copied); the record carries the bitmap in 24 bits. Bitmaps of
// more than 256 megabytes are refused.
MORVEL_PLATFORM_API int PlEmfStretchBlt(HDC dc, int x, int y, int width, int height, HBITMAP source, int sx,
                                        int sy, int sw, int sh);

// What the header of a metafile file says.
struct PlEmfHeader {
    int bounds[4];      // left, top, right, bottom in device pixels, inclusive
    int frame[4];       // hundredths of a millimetre
    int deviceSize[2];  // reference device in pixels
    int deviceMm[2];    // and in millimetres
    uint32_t bytes, records;
    uint16_t handles;
};
// 0 when the file is a metafile whose header and record sizes hold
// together (each record inside the file, the last the end record).
MORVEL_PLATFORM_API int PlEmfReadHeader(const char* path, PlEmfHeader* header);
// Plays a metafile of this layer's records into an image of width x height
// pixels (rows top-down, red, green, blue each), its frame fitted to the
// whole image, over what the image holds. Paths are filled and stroked
// with their pens' widths and dashes, bitmaps stretched, and text drawn in
// black in the desktop's message face at 10 points of the reference device
// (its default font). Non-zero for a file that is no such metafile or a
// record that does not hold together.
MORVEL_PLATFORM_API int PlEmfPlay(const char* path, int width, int height, uint8_t* rgb);
