// The definition files of the support folder "supp" and what they fill: the
// point markers ("DEF_MARKER"), the line styles ("DEF_STYLE") and the sheet
// sizes ("DEF_SHEET" or the file "Tq.PaperSizes" names), with the sheet
// outline drawn around a device point.
//
// Record syntax of all three: white space is dropped wherever it stands, ';'
// ends a record, a record whose first kept character is '#' is a comment up
// to the next line end or ';', fields are separated by ','.
#pragma once

#include <cstdint>
#include <cstdio>
#include <morvel/disp/types.h>
#include <morvel/export.h>

// ---- Record reader --------------------------------------------------------------
// The next record of the open file, zero-terminated, white space dropped,
// without its ';'. 0 when a record was read; 1 at the end of the file, on a
// read error, for a record or comment of size characters or more (alert
// 123), or for a last record that lacks its ';' (alert 124).
MORVEL_DISP_API int diNextLine(FILE* stream, char* record, int size);

// ---- Point markers ----------------------------------------------------------------
// One marker: a copious stream of bytes / 4 floats (core allocator), or
// nothing (0, null).
struct TsDpMark {
    uint32_t bytes;
    float* values;
};
constexpr int kDpMarkCount = 19;

// Index = marker type 0 to 18. Every marker of the table has been walked
// with the stream's operand counts when it was loaded: none runs past its
// values.
extern MORVEL_DISP_API TsDpMark TgDpMark[kDpMarkCount];
// Scratch of the marker file's "MAX_REALS" floats (at most 4096: a record
// of the reader's 4,095 characters holds no more values), holding the last
// marker diGetPmark scaled.
extern MORVEL_DISP_API TsDpMark TgDpMarkBuf;

// Reads the markers from the named file of "supp"; the table is emptied
// first. 0 when the file was read to its end; 1 on failure (122 no file or
// no first record, 123 a record too long, 124 a bad record or marker, 125 an
// index outside 0 to 18), a refused marker releasing every marker.
MORVEL_DISP_API int diLoadPmark(char* name);
// Releases the scratch and the markers; byte counts are left. Result 0.
MORVEL_DISP_API int diFreePmark();
// TgDpMarkBuf := marker index scaled for the current view at marker size
// size (extent x 0.005 x (size x 0.5 + 1)). The same request at an unchanged
// extent answers at once. 1 with 125 for an index outside 0 to 18, 129 for
// an undefined marker, 136 for a bad command count (nothing is then cached).
MORVEL_DISP_API int diGetPmark(int index, int size);

// ---- Line styles ------------------------------------------------------------------
// Resets the sixteen styles to solid and the plot strings to empty, then
// reads the named file of "supp": stipple records (name, index, factor,
// runs) and plot records (name "P_...", index, period, dashes). 0 when read
// to its end; 1 with 140 (no file; nothing reset), 124, 142, 143, 191, 192
// or 193 for the first bad record, whose predecessors stay in effect.
MORVEL_DISP_API int diLoadLstyle(char* name);
// Stores the pattern (factor byte, run bytes, zero) in the current block's
// slot of line style index and registers it with the screen device. 0; 1
// with 142 for an index outside 0 to 15, 143 for a pattern of 18 bytes or
// more, or the registration's alert.
MORVEL_DISP_API int diSetLstyleDef(int index, const char* pattern);

// ---- Sheet sizes ------------------------------------------------------------------
constexpr int kSheetCount = 48;

// Loads up to 48 sheets (name of at most 7 characters, width, height, four
// borders, four margins) from the named file of "supp" and keeps the name as
// the sheet-size file name. 0 when read (also when empty); 1 with 178 (no
// file, or a name of 128 characters or more), 179 (a record lacks a comma),
// 123 or 124 (a record too long or unterminated).
MORVEL_DISP_API int diLoadSheetSize(const char* name);
// The number of named sheets. 0.
MORVEL_DISP_API int diInqSheetCnt(int* count);
// Name (at most size - 1 characters), width and height of sheet index; an
// empty entry answers "A (H)", 279.4 x 215.9. 1 with 182 for an index
// outside 0 to 47 (the default sheet is still written).
MORVEL_DISP_API int diInqSheet(int index, char* name, int size, float* width, float* height);
// The first named sheet whose size equals width x height within 1e-12, else
// "Custom".
MORVEL_DISP_API void diInqSheetPaperName(float width, float height, char* name, int size);
// kind 0: the four borders, else the four margins. 1 with 182 for an index
// outside 0 to 47.
MORVEL_DISP_API int diInqSheetBorderMargin(int index, int kind, double values[4]);
// The same for the first sheet named so, case ignored; 1 (no alert) when none.
MORVEL_DISP_API int diInqShtBrdMrgnByName(const char* name, int kind, double values[4]);

// ---- Sheet outline ----------------------------------------------------------------
// The sheet, printable, offset sheet and offset printable rectangles of the
// plot parameters around a device point, each x1, x2, y1, y2 in device
// pixels (corners turned with the plot rotation). 0.
MORVEL_DISP_API int diInqSheetLim(const float point[2], float sheet[4], float printable[4],
                                  float offsetSheet[4], float offsetPrintable[4]);
// Draws the outline around the device point in the echo attribute, with the
// labels 7 to 14 of "Disp.MSG". 0.
MORVEL_DISP_API int diSheet(const float point[2]);
// The outline at the plot parameters' sheet location, in the given
// attribute for this call. 0.
MORVEL_DISP_API int diShowSheetLoc(DwireAt attribute);
// The plot devices' drawing scale: always 1. 0.
MORVEL_DISP_API int diGetDwgScale(double* scale);
