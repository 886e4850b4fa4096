// GL text: FTGL pixmap fonts made from the bytes of installed faces, cached
// per face name and size, with characters a face lacks drawn in another
// installed face that has them.
//
// Font names are face names or one of the two system tokens below, which
// both stand for the desktop's message font. Texts of the library are
// UTF-8 with lines separated by line feeds; lines handed over one by one
// are zero-terminated UTF-16.
#pragma once

#include <cstdint>
#include <morvel/export.h>

#define TQ_SYSTEM_FONT "$$%SYSTEM_DefAULt_fOnT%$$"
#define TQ_SYSTEM_PIX_FONT "$$%SYSTEM_PIX_DefAULt_fOnT%$$"

// Text size of the screen's text entries: the message font's ascent in
// pixels once a system token has been read (14 before).
extern MORVEL_DISP_API int TgDefaultFontSize;

// ---- Drawing and measuring (the current view's text mapping) ------------------

// Draws the text's lines at (x, y) pixels from the view centre at depth (a
// distance along the view direction); 1 when text is off because every
// display device is remote, else 0.
MORVEL_DISP_API int glFontDispStr(const char* font, int size, const char* text, float x, float y, float depth);
// Draws UTF-16 lines from the current raster origin, each one line height
// below the one before, all starting at x.
MORVEL_DISP_API void glFontRenderLines(const char* font, int size, int count, char16_t** lines, float x, float y);
// 0 when the face yields no font, -1 when measuring failed.
MORVEL_DISP_API float glFontLineHeight(const char* font, int size);
// Lower x, y, z then upper x, y, z; (1e6, 1e6, 1e6, -1e6, -1e6, -1e6) when
// there is no font.
MORVEL_DISP_API void glFontBBox(const char* font, int size, const char16_t* text, float box[6]);
// Advance of the text's first line; 0 for an empty text or no font.
MORVEL_DISP_API float glFontGetAdvance(const char* font, int size, const char* text);
// Font sizes are points at this resolution (96 at load); a different value
// empties the cache.
MORVEL_DISP_API void glFontDPI(int dpi);
MORVEL_DISP_API int glFontDPIGet();
MORVEL_DISP_API void glFontClear();

// ---- Faces and coverage ---------------------------------------------------------

// The TrueType bytes of a face (the message font for a system token; the
// font mapper's substitute for a name that is not installed): *bytes from
// TqMemAlloc, owned by the caller, *count their number; 0 and null when none
// can be read. *kind is always 0 (pixmap fonts).
MORVEL_DISP_API void systemFontData(const char* face, int* kind, int* count, void** bytes);
// Face name of the message font, "" until a system token has been read.
MORVEL_DISP_API const char* defaultFontName();
// buffer holds the wanted face; 1 when another installed face must draw the
// code point, with that face's name written over the buffer (at most size
// bytes). Code points above 65535 are drawn by the wanted face.
MORVEL_DISP_API int fontForGlyph(char* buffer, int size, uint32_t codePoint);
MORVEL_DISP_API bool faceHasGlyph(const char* face, uint32_t codePoint);
// The fallback faces that are installed, in preference order.
MORVEL_DISP_API int fontFallbackCount();
MORVEL_DISP_API const char* fontFallbackName(int index);
// Faces of the recent coverage lookups, newest first (at most 5).
MORVEL_DISP_API int fontRecentCount();
MORVEL_DISP_API const char* fontRecentName(int index);
// Writes the first installed face over a name that is not installed.
MORVEL_DISP_API int faceOrFirstInstalled(char* name, int size);

// ---- Lines ---------------------------------------------------------------------

// Converts the text to UTF-16 and splits it at line feeds (empty lines are
// dropped): *count lines in *lines, each and the array from TqMemAlloc, for
// the caller to free. Non-zero with nothing allocated on failure; an empty
// text fails with 1, a text of line feeds only succeeds with no lines.
MORVEL_DISP_API int drStringToUTF16(const char* text, int* count, char16_t*** lines);
// Frees what drStringToUTF16 gave.
MORVEL_DISP_API void drFreeUTF16Lines(int count, char16_t** lines);
// The box (least x, least y, greatest x, greatest y) of n lines set one
// line height apart with the first on top, and that line height. No lines
// give a zero box. Always 0.
MORVEL_DISP_API int textBlockExtents(const char* face, int size, int n, char16_t** lines, float box[4],
                                     float* lineHeight);
