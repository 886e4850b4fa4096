// Morvel_Core: the services every Morvel library builds on: memory, bounded
// strings, character sets, lists, the configuration store, message and alert
// catalogues with the numbered error log, path search, time, the escape
// flags and hooks, the registry store and the degree tables.
//
// Conventions:
// - Results are 0 for success and non-zero for failure, except where a
//   function says otherwise (the finders answer non-zero when they found,
//   the predicates non-zero for true).
// - A failing call leaves its outputs as they were.
// - Text sizes are whole buffer sizes in bytes, terminator included; every
//   bounded write keeps at most size - 1 characters and always terminates.
// - Multibyte text is UTF-8; UTF-16 is char16_t. Paths use '/'.
// - One thread: nothing here takes a lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <morvel/export.h>

// ---- Application home -------------------------------------------------------

// MORVEL_HOME when set, else the installed data folder when it exists, else
// the data folder of the build tree. The text is the core's; it stays valid
// until the next call.
MORVEL_CORE_API const char* TqAppHome();

// ---- Memory -----------------------------------------------------------------
// Every block handed between the libraries and the host comes from here.

// *pointer := a new zero-filled block of size bytes (a size of 0 gives a
// valid one-byte block). The old value of *pointer is not freed.
MORVEL_CORE_API int TqMemAlloc(size_t size, void** pointer);
// Grows or shrinks *pointer (null allocates), keeping the content; bytes
// beyond the old size are not cleared. On failure *pointer is unchanged and
// still owned by the caller.
MORVEL_CORE_API int TqMemResize(size_t size, void** pointer);
// Frees *pointer (null allowed) and sets it to null.
MORVEL_CORE_API void TqMemFree(void** pointer);
// Copies count bytes into a destination of destSize bytes; overlapping
// ranges are allowed. Copies nothing and answers 1 when count > destSize.
MORVEL_CORE_API int TqMemCpy(void* dest, size_t destSize, const void* src, size_t count);
MORVEL_CORE_API void TqMemZero(void* dest, size_t size);

// Two-dimensional array of rows x cols elements of elemSize bytes in one
// block: (*array)[row] points at the row. Freed with Tq2DArrFree.
MORVEL_CORE_API int Tq2DArrAlloc(int elemSize, int rows, int cols, void*** array);
MORVEL_CORE_API void Tq2DArrFree(void*** array);

// ---- Strings ----------------------------------------------------------------

// Bounded copy and append: 0 when the whole source fitted, 1 when it was cut
// (the cut text is still written and terminated) or the arguments are bad
// (null destination, size < 1). A null source counts as "".
MORVEL_CORE_API int TqStrCpy(char* dest, const char* src, int size);
MORVEL_CORE_API int TqStrCat(char* dest, const char* src, int size);
// snprintf with the same answer: 1 when the text was cut or could not be
// formatted (the buffer then holds what fitted, terminated).
MORVEL_CORE_API int TqSprintf(char* buffer, int size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// Formatted write: 0 success; non-zero for a null file or a failed write.
MORVEL_CORE_API int TqFprintf(FILE* file, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// Non-zero when both texts are equal (case-sensitive); two nulls are equal.
MORVEL_CORE_API int TqStrSame(const char* a, const char* b);
// Non-zero for null, "" or white space only.
MORVEL_CORE_API int TqStrIsBlank(const char* text);
// Bytes including the terminator: 1 for "", 0 for null.
MORVEL_CORE_API int TqStrByteLen(const char* text);
// Removes leading and trailing white space in place; answers text.
MORVEL_CORE_API char* TqStrClean(char* text);
// Field number index (0-based) of a comma-separated text, white space
// trimmed, into a 256-byte buffer. 0 when the field exists and fitted.
MORVEL_CORE_API int TqStrParse256(const char* text, int index, char field[256]);
// strcmp and strchr that accept null (null sorts first; null finds nothing).
MORVEL_CORE_API int TqStrcmp(const char* a, const char* b);
MORVEL_CORE_API const char* TqStrchr(const char* text, int c);
MORVEL_CORE_API char* TqStrchr(char* text, int c);

// ---- Character sets ---------------------------------------------------------

// Converts bytes bytes of UTF-8 (a negative count: up to the terminator) into
// a new UTF-16 array from TqMemAlloc, always terminated; *out is the
// caller's to free with TqMemFree. A 0 within the counted bytes ends the
// text and is counted. Invalid sequences become U+FFFD. Answers the number
// of code units converted (the added terminator not counted), 0 on failure
// (*out then unchanged).
MORVEL_CORE_API int TqMultiByteToWideChar(const char* text, int bytes, char16_t** out);
// A copy of name as valid UTF-8 (invalid sequences become U+FFFD) from
// TqMemAlloc, which the caller frees with TqMemFree.
MORVEL_CORE_API int TqStrToUTF8(const char* name, char** copy);
// The code point that starts with unit (next is the unit after it, 0 at the
// end). Answers 1 when unit and next are a surrogate pair, else 0; the code
// point is written in both cases (a lone surrogate gives itself).
MORVEL_CORE_API int TqSurrogateToUTF32(char16_t unit, char16_t next, uint32_t* codePoint);

// ---- Lists ------------------------------------------------------------------
// A growable array of equal-sized elements. Callers may read elemSize and
// count directly; everything else goes through the functions.

struct TsTqList {
    int32_t elemSize;
    int32_t count;
    int32_t capacity;
    int32_t reserved;
    unsigned char* data;
};

// A new empty list with room for capacity elements (0 allowed).
MORVEL_CORE_API int TqListMk(int elemSize, int capacity, TsTqList** list);
// Writes element index; index == count appends, a larger index grows the
// list with zeroed elements in between.
MORVEL_CORE_API int TqListSet(TsTqList* list, int index, const void* element);
// Copies element index (elemSize bytes) into element.
MORVEL_CORE_API int TqListGet(const TsTqList* list, int index, void* element);
// The element's address inside the list; valid until the list grows.
MORVEL_CORE_API int TqListGetPtr(const TsTqList* list, int index, void** element);
// Frees the list and sets *list to null.
MORVEL_CORE_API int TqListDel(TsTqList** list);
// Empties the list, keeping its storage.
MORVEL_CORE_API int TqListReset(TsTqList* list);
// A copy of the elements in a new block from TqMemAlloc (the caller frees
// it) and their count. An empty list gives a one-byte block and count 0.
MORVEL_CORE_API int TqListCnvrtArr(const TsTqList* list, void** array, int* count);
// Logs that a list has the wrong element size for its reader (the tools
// catalogue's entry TQ_TOOLS_LIST_SIZE) and answers that non-zero code.
MORVEL_CORE_API int TqListSizeError();

// ---- Maths ------------------------------------------------------------------

// sin and cos of every whole degree 0..360 (multiples of 30 and 45 exact to
// the last bit, multiples of 90 exact).
extern MORVEL_CORE_API const double Sin[361];
extern MORVEL_CORE_API const double Cos[361];

// c = a * b for row-major aRows x aCols and bRows x bCols matrices; c may be
// a or b. 1 when aCols != bRows, a size is below 1 or a pointer is null.
MORVEL_CORE_API int TqMatMult(const double* a, int aRows, int aCols, const double* b, int bRows,
                              int bCols, double* c);
// Rigid matrices are three rows of four: rotation rows with the translation
// in column 3 (the layout of _Dmatrix3::m), world = R * local + t.
// Angle (radians, 0..pi) and unit axis of the rotation. A rotation near 0
// gives the axis (0, 0, 1).
MORVEL_CORE_API int TqMatAngAxis(const double m[3][4], double* angle, double axis[3]);
// Increment I for n equal steps of the rigid motion m, for this procedure:
// F := I * F, then I's translation := I's rotation applied to it, n times.
// After n steps F = m * F0 (to rounding). n < 1 is refused.
MORVEL_CORE_API int TqMatGetIncr(const double m[3][4], int n, double incr[3][4]);
// Comparisons within a tolerance: non-zero when |a - b| <= tol, a >= b - tol,
// a <= b + tol.
MORVEL_CORE_API int TqDoubleEqTol(double a, double b, double tol);
MORVEL_CORE_API int TqDoubleGreaterThanEqTol(double a, double b, double tol);
MORVEL_CORE_API int TqDoubleLessThanEqTol(double a, double b, double tol);
// A unit vector perpendicular to dir; 1 (out unchanged) for a vector shorter
// than 1e-12.
MORVEL_CORE_API int NormalToV3(const double dir[3], double out[3]);
MORVEL_CORE_API int NormalToV3(const float dir[3], float out[3]);

// ---- Configuration store ----------------------------------------------------
// Keys are case-sensitive "Tq." names. The store is read on first use from
// the file that MORVEL_CONFIG names, else $MORVEL_HOME/morvel.cfg (see
// TqAppHome); a missing file is an empty store. File syntax: one
// "key = value" a line, '#' starts a comment, white space around key and
// value dropped; lines without '=', and lines holding a NUL byte, are
// ignored; a later line wins.
//
// Getters answer 0 when the key is present and its value well-formed and
// written; non-zero (outputs untouched) when absent or malformed. Words
// (yes/no, options, colour names) compare case-insensitively.

MORVEL_CORE_API int TqConfigLoadFile(const char* path); // replaces the content; unchanged on failure
MORVEL_CORE_API int TqConfigSet(const char* key, const char* value);
MORVEL_CORE_API int TqConfigClear(const char* key); // 0 when the key was there
MORVEL_CORE_API void TqConfigClearAll();
// A count that moves on with every change of the content (the first read of
// the file, a load, a set, a clear): what is worked out from keys stays
// valid while it stays the same.
MORVEL_CORE_API uint64_t TqConfigGeneration();

MORVEL_CORE_API int TqConfigVal(const char* key, double* value);
MORVEL_CORE_API int TqConfigInt(const char* key, int* value);
// yes, y, true, on, 1 give 1; no, n, false, off, 0 give 0.
MORVEL_CORE_API int TqConfigYesOrNo(const char* key, int* value);
// A value longer than size - 1 is refused (a cut name would name another file).
MORVEL_CORE_API int TqConfigString(const char* key, int size, char* buffer);
// "r, g, b" or "r g b", each 0..255.
MORVEL_CORE_API int TqConfigRGB(const char* key, int* r, int* g, int* b);
// 1-based index of the value in the comma-separated list; 0 when absent or
// matching no option.
MORVEL_CORE_API int TqConfigOpt(const char* key, const char* list);
// Non-zero when the key is present and yes.
MORVEL_CORE_API int TqConfigYes(const char* key);
// The palette entry the value names: a number 0..31, or a colour name of the
// default palette (black 0, green 1, red 2, brown 3, orange 4, cyan 5,
// magenta 6, darkgrey 7, blue 8, lightblue 9, lightgreen 10, lightcyan 11,
// lightred 12, lightmagenta 13, grey 14, white 15, yellow 17, purple 19).
// -1 when absent or naming nothing.
MORVEL_CORE_API int TqConfigColor(const char* key);

// ---- Catalogues -------------------------------------------------------------
// A catalogue is the file $home/supp/<name> ("Disp.ALERT"): one entry a line,
// its number, white space, its text; blank lines, lines starting with '#'
// and lines holding a NUL byte are skipped. Handles are positive ints; loading a name again reloads it
// under the same handle.

MORVEL_CORE_API int TqErrLoadFile(const char* name, int* handle);
MORVEL_CORE_API int TqMsgLoadFile(const char* name, int* handle);
// The text of entry number; "" for an unknown handle or number (never null).
MORVEL_CORE_API const char* TqMsg(int handle, int number);
// Releases the texts of every catalogue. Handles stay known by name (the log
// still names them) but answer "" until their catalogue is loaded again.
MORVEL_CORE_API int TqMsgFree();
// Handle of the core's own catalogue "Tools.ALERT" (loaded on first use).
MORVEL_CORE_API int TqToolsErrID();
// "Disp.ALERT" etc. for a handle; "" for an unknown one.
MORVEL_CORE_API const char* TqErrCatalogName(int handle);

// Entries of the tools catalogue that the core and its callers log.
enum TeToolsAlert {
    TQ_TOOLS_SYSTEM_ERROR = 1,   // TqErrLogSys: a file operation failed
    TQ_TOOLS_CATALOGUE_MISSING = 2,
    TQ_TOOLS_LIST_SIZE = 3,      // TqListSizeError
    TQ_TOOLS_NESTED_TOO_DEEP = 71,
};

// ---- Numbered error log -----------------------------------------------------
// Every entry goes to the log (stderr, or the file that the configuration
// key "Tq.ErrorLog" names, appended to) as one line
//   <catalogue> <number>: <catalogue text>[: <caller text>]
// and into the in-memory history as (handle, number). Caller texts are
// written as they stand, never used as formats. The int argument after the
// text is reserved; pass 0.

// Answers 0, or 1 when the handle names no catalogue (the entry is still
// logged and kept in the history).
MORVEL_CORE_API int TqErrLogNum(int handle, int number, const char* text, int flags);
// The same with a caller text formatted from the library's own format.
MORVEL_CORE_API int TqErrLogFmt(int handle, int number, const char* format, int flags, ...)
    __attribute__((format(printf, 3, 5)));
// Entry number of the tools catalogue with an outside message (an image
// library's report, say); kind 0 an error, 1 a warning.
MORVEL_CORE_API int TqErrLogMsg(int number, int kind, const char* text, int flags,
                                const char* message);
// A failed operation on the named file, with the system's text for errno
// (tools catalogue entry TQ_TOOLS_SYSTEM_ERROR).
MORVEL_CORE_API int TqErrLogSys(const char* name, const char* text, int flags);
// Flushes the log; answers the number of entries logged since the previous
// call.
MORVEL_CORE_API int TqErrDisplay();

// The history keeps the newest TQ_ERR_HISTORY_KEPT entries; an older one
// is dropped as a new one comes.
#define TQ_ERR_HISTORY_KEPT 4096
MORVEL_CORE_API int TqErrHistoryCount();
// Entry index (0 the oldest kept). 0 ok, 1 for an index out of range.
MORVEL_CORE_API int TqErrHistoryGet(int index, int* handle, int* number);
MORVEL_CORE_API void TqErrHistoryClear();

// ---- Paths and files --------------------------------------------------------
// The finders take a name buffer of size bytes, answer non-zero when they
// found, and then replace the name by the full path. They refuse (answer 0,
// buffer untouched) names with a ".." component, absolute names outside the
// application home, and results that do not fit the buffer.

// name in $home/<folder>, then in its subfolders down to depth - 1 levels
// (depth 1: the folder itself). Files and folders both count.
MORVEL_CORE_API int TqPathFindIn(char* name, int size, const char* folder, int depth);
// name along the search path: the application home, $home/supp, then (for a
// plain name without '/') the folders of PATH. Files and folders both count.
MORVEL_CORE_API int TqPathFind(char* name, int size);
// TqPathFind for regular files only.
MORVEL_CORE_API int DmPathFind(char* name, int size);
// A support file: $home/supp first, then the search path.
MORVEL_CORE_API int DmFileFind(char* name, int size);
// Full, normalised path of name into out (out may be name). base 0: a
// relative name lies in the application home; base 1: in the working folder.
MORVEL_CORE_API int TqPathReal(int base, const char* name, char* out, int size);
// File part (after the last '/') and folder part (before it, without the
// '/'; "." for a plain name, "/" for a file in the root).
MORVEL_CORE_API int TqPathName(const char* path, char* out, int size);
MORVEL_CORE_API int TqPathDir(const char* path, char* out, int size);
// Non-zero when a file or folder of that name exists.
MORVEL_CORE_API int TqFileExists(const char* path);
// fopen with a mode of r, w or a, optionally b and +; *file is null on failure.
MORVEL_CORE_API int TqFileOpen(FILE** file, const char* path, const char* mode);
// The temporary folder: TMPDIR, else "/tmp" (no trailing '/').
MORVEL_CORE_API const char* TgPathTemp();

// A file's size and modification time (seconds since 1970). A file of 2 GiB
// or more does not fit the size and is refused.
struct tqstat {
    int32_t size;
    int32_t mode;  // the st_mode bits
    int64_t mtime;
};
MORVEL_CORE_API int tqstat(const char* name, struct tqstat* status);

// ---- Escape -----------------------------------------------------------------
// TgEscapeFlag asks running loops to stop; loops call TqEscCheck after each
// batch and then test the flag. While TgEscapeDisable is non-zero no escape
// is to be reported (the default hooks honour it; hooks installed by a host
// must too).

extern MORVEL_CORE_API int TgEscapeFlag;
extern MORVEL_CORE_API int TgSkipPushEscaper;
extern MORVEL_CORE_API int TgEchoEscaped;
extern MORVEL_CORE_API int TgEscapeDisable;

// Hooks; the defaults never start anything and report TgEscapeFlag unless
// escapes are disabled; the count is 0.
extern MORVEL_CORE_API void (*TqEscStart)();
extern MORVEL_CORE_API int (*TqEscCheck)();
extern MORVEL_CORE_API void (*TqEscEnd)();
extern MORVEL_CORE_API int (*TqEscCnt)();

// ---- Time -------------------------------------------------------------------
// Every time function reads the one clock, which tests may replace.

// clock answers seconds since 1970 as a double; null restores the wall clock.
MORVEL_CORE_API void TqTimeSetClock(double (*clock)());
// Seconds since 1970.
MORVEL_CORE_API double TqTime();

// The gettimeofday of the core, read through the clock (libc's keeps its
// name and its real clock).
struct TsTimeVal {
    int64_t tv_sec;
    int64_t tv_usec;
};
MORVEL_CORE_API int TqGetTimeOfDay(TsTimeVal* tv);
// Test timer: TqTimeTstEnd answers the seconds since the last TqTimeTstBeg.
MORVEL_CORE_API void TqTimeTstBeg();
MORVEL_CORE_API double TqTimeTstEnd();
// Marks the start of a wall-clock measurement; answers TqTime() then.
MORVEL_CORE_API double TqTimeWallBeg();
// Sleeps for the given microseconds (real time, whatever the clock).
MORVEL_CORE_API void Usleep(unsigned long microseconds);

// ---- Registry and system ----------------------------------------------------

// Stores value under key and valueName; key parts are separated by '\' or
// '/' ("Software\Keldara\Printer"). Root 0, the current user, is the only root: the
// values of a key live in the file registry/<key parts>.values below
// $XDG_CONFIG_HOME/morvel (else ~/.config/morvel), rewritten atomically.
// Refused: other roots, empty, "." or ".." key parts, value names that are
// empty or hold '=' or control characters.
MORVEL_CORE_API int TqRegistrySet(int root, const char* key, const char* valueName,
                                  const char* value);
// The company identifier used in registry keys.
extern MORVEL_CORE_API const char TgCompanyId[];
// The generation of the operating system in the numbering that callers test
// against (4 or more: device contexts take a driver name). Answers 10.
MORVEL_CORE_API int TqWinOs();
