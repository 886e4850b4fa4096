// What the printer queries share with the printer device context.
#pragma once

namespace output {

// *code := entry index of the printer's paper-code list; 1 (code untouched)
// when the list cannot be had or the index lies outside it.
int paperListEntry(const char* printer, int index, int* code);

}  // namespace output
