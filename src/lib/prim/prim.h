// What the primitives module offers the rest of the library: its definition
// files, the echo attribute and list, its scratch arrays, and the projected
// pipeline that every display-space-0 primitive shares.
#pragma once

#include <morvel/disp/echo.h>
#include <morvel/disp/prim.h>
#include <morvel/disp/types.h>

#include <vector>

class YkDispPubVars;

namespace prim {

// The sheet-size file name as the configuration and the loader leave it;
// "DEF_SHEET" until one of them names another file.
constexpr int kSheetFileNameSize = 128;
char* sheetFileName();

// Head flag bits.
constexpr uint8_t kAtCurrent = 0x01;
constexpr uint8_t kAtOutline = 0x02;
constexpr uint8_t kAtPoint = 0x04;
constexpr uint8_t kAtNoBoxCheck = 0x08;

// One point through viewMat, the perspective factor and the current view's
// scale and centre into float device pixels (y down). perspScale keeps the
// last factor. The view must exist (see ready()).
void project(YkDispPubVars& v, double x, double y, double z, float out[2]);
// A device coordinate truncated toward zero, clamped to the int range (a
// NaN counts as the lowest).
int truncPixel(float v);
// project, truncated with truncPixel.
void projectInt(YkDispPubVars& v, double x, double y, double z, int out[2]);
// Whether a projected primitive may draw: a current view and no suppressed
// pass.
bool ready(const YkDispPubVars& v);
// The wire attribute of a face record: flags, front colour, style, width.
DwireAt wireOfShade(const DshadeAt& at);
// A record's own wire attributes go to the device unless it asks for the
// current ones.
void sendWire(YkDispPubVars& v, const DwireAt& head);
// A face record drawn as wire: the wire attributes its face attributes
// imply, unless it asks for the current ones.
void sendWireOfShade(YkDispPubVars& v, const DshadeAt& head);
// The box classification unless the record's flags skip it: false when the
// box lies wholly outside the view.
bool boxVisible(uint8_t flags, const float* lo, const float* hi);
// Point i of an array of three numbers a point, floats when precision is 1.
void point3(const void* points, uint8_t precision, long i, double out[3]);

// The copious stream of point marker type (0 to 18), or null while the
// marker table holds none; the point primitive then draws nothing.
const _Dcopious2* pointMarker(int type);

// A float copy of count double pairs, for device entries that take floats.
// Null when the staging cannot grow.
const float* floatPairs(const double* pairs, int count);

}  // namespace prim

// Reads the point markers from the named file of "supp". The start-up goes
// on whatever it answers.
int diLoadPmark(char* name);
// Resets the line styles and reads their definitions from the named file of
// "supp". The start-up goes on whatever it answers.
int diLoadLstyle(char* name);
// Loads the sheet sizes: 0 read; non-zero when the file cannot be found in
// "supp" (alert 178) or cannot be read. Copies the name into the sheet-size
// file name.
int diLoadSheetSize(const char* name);
// Frees the point markers; a second call finds nothing to free. Result 0.
int diFreePmark();
// Scratch arrays of the projected triangle strips: the first frees the
// point array, the second that and the index array; both leave the shared
// capacity 0 so that the next strip allocates anew.
void triStripScratchFree();
void triStripScratchFreeAll();
