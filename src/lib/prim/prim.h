// What the primitives module offers the start-up and shut-down: its
// definition files, the echo attribute and list, and its scratch arrays.
#pragma once

#include <morvel/disp/types.h>

namespace prim {

// The sheet-size file name as the configuration and the loader leave it;
// "DEF_SHEET" until one of them names another file.
constexpr int kSheetFileNameSize = 128;
char* sheetFileName();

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
// The echo attribute (process-wide) and the current environment's list of
// echo callbacks. Both answer 0.
int diEchoSetAttrib(DwireAt attribute);
int diEchoInitList();
// Scratch arrays of the projected triangle strips: the first frees the
// point array, the second that and the second array.
void triStripScratchFree();
void triStripScratchFreeAll();
