// What the primitives module offers the rest of the library: its definition
// files, the echo attribute and list, its scratch arrays, and the projected
// pipeline that every display-space-0 primitive shares.
#pragma once

#include <morvel/disp/definitions.h>
#include <morvel/disp/echo.h>
#include <morvel/disp/prim.h>
#include <morvel/disp/types.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

class YkDispPubVars;

namespace prim {

// The sheet-size file name as the configuration and the loader leave it;
// "DEF_SHEET" until one of them names another file.
constexpr int kSheetFileNameSize = 128;
MORVEL_DISP_API char* sheetFileName();

// Head flag bits.
constexpr uint8_t kAtCurrent = 0x01;
constexpr uint8_t kAtOutline = 0x02;
constexpr uint8_t kAtPoint = 0x04;
constexpr uint8_t kAtNoBoxCheck = 0x08;

inline void cross(const double a[3], const double b[3], double out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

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

// Fixed-function matrices in pixels of the view from its lower-left corner,
// for as long as it lives (null view: nothing changes).
class ViewPixelProjection {
public:
    explicit ViewPixelProjection(const DspView* view);
    ~ViewPixelProjection();
    ViewPixelProjection(const ViewPixelProjection&) = delete;
    ViewPixelProjection& operator=(const ViewPixelProjection&) = delete;
    // What is drawn next lies at this depth (-1 nearest, 1 farthest), as the
    // screen shaders place it; the pixel primitives carry no depth of their own.
    void atDepth(float z);

private:
    bool on_;
};

// The face attributes of the glyph solids and quads, in the head's colour,
// opaque, with the given diffuse percent.
DshadeAt glyphFace(const DwireAt& head, uint8_t diffusePct);

// The copious stream of point marker type (0 to 18), or null while the
// marker table holds none; the point primitive then draws nothing.
const _Dcopious2* pointMarker(int type);

// ---- Copious streams ------------------------------------------------------
// The one walk of a stream that the interpreter, the size query, the marker
// loader, the marker scaling and the marker shapes share, so that they agree
// on where every command ends. Integers of the stream are its floats
// truncated toward zero; a NaN or a float beyond the int range is no integer.
constexpr int kMaxCommands = 500000;
constexpr int kMaxLoops = 24;  // a polygon set of more loops is stepped over whole

// Truncation that refuses NaN and floats outside the int range.
bool streamInt(float f, int32_t* out);
// The low byte of the integer; 0 for no integer.
uint8_t streamByte(float f);

struct CopiousCommand {
    int opcode;           // 0 for anything outside 1 to 28
    const float* args;    // the operands, in the stream
    size_t argCount;
};

class CopiousReader {
public:
    // length: the floats that may be read, the count included.
    CopiousReader(const float* stream, size_t length) : s_(stream), n_(length) {}
    // The command count: false without a float, for no integer, or for a
    // count below 0 or above kMaxCommands.
    bool begin(int32_t* count);
    // The next command; false when it runs past the length or one of its
    // counts is no integer or a negative loop count (the stream ends there).
    bool next(CopiousCommand& c);
    // Floats read so far, the count included.
    size_t position() const { return pos_; }

private:
    const float* s_;
    size_t n_;
    size_t pos_ = 0;
};

// The size query bounded by the floats the caller has: 0 and the size, or 1
// (size 0) with the alert of diInqCopSize, 124 also for a stream that runs
// past length. Exported for the tests and the fuzz targets.
MORVEL_DISP_API int copiousSize(const float* stream, size_t length, unsigned* size);

// ---- Definition-file loaders over bytes -----------------------------------
// The three loaders reading the bytes as their file would be read: the
// fuzz targets' and tests' entries. Results as diLoadPmark, diLoadLstyle
// and diLoadSheetSize (the sheet-size file name is left alone).
MORVEL_DISP_API int loadPmarkBytes(const void* data, size_t size);
MORVEL_DISP_API int loadLstyleBytes(const void* data, size_t size);
MORVEL_DISP_API int loadSheetBytes(const void* data, size_t size);

// A definition file read by read: the named file of "supp", its full path
// found in a buffer of pathSize characters, or bytes read as that file. -1
// when the file cannot be found or opened, else what read answers.
int readSupportFile(const char* name, int pathSize, int (*read)(FILE*));
int readBytes(const void* data, size_t size, int (*read)(FILE*));

// How one record read ended.
enum class RecordRead { Record, End, Failed };
// diNextLine with the two ends told apart: Failed has logged its alert (or
// met a read error).
RecordRead nextRecord(FILE* stream, char* record, int size);

// A decimal field up to its end: the leading number, 0 for none. The int
// form refuses a number outside the int range.
bool fieldInt(const char* begin, const char* end, long lo, long hi, int32_t* out);
double fieldReal(const char* begin, const char* end);

// A float copy of count double pairs, for device entries that take floats.
// Null when the staging cannot grow.
const float* floatPairs(const double* pairs, int count);

}  // namespace prim

// Scratch arrays of the projected triangle strips: the first frees the
// point array, the second that and the index array; both leave the shared
// capacity 0 so that the next strip allocates anew.
void triStripScratchFree();
void triStripScratchFreeAll();
