// Display environments: one named set of display state per document. Names
// are compared without regard to ASCII case after cutting each at its last
// ".__", so "Part1.__3" and "PART1.__7" name one environment.
#pragma once

#include <morvel/export.h>

// Creates an environment as a copy of the default one, with its own window
// record, scratch arrays and the default event table. Nothing happens for a
// null name or a name already taken. The new environment is not made current.
MORVEL_DISP_API void diEnvCreate(const char* name);
// Deletes the named environment; the default one becomes current when it
// was current, and stops being the saved one when it was saved.
MORVEL_DISP_API void diEnvDelete(const char* name);
// false when either name is null, the old name is unknown or the new one
// is taken.
MORVEL_DISP_API bool diEnvRename(const char* oldName, const char* newName);
// A null or unknown name makes the default environment current. The result
// is an opaque, non-null handle of the environment made current.
MORVEL_DISP_API void* diEnvMakeCurrent(const char* name);
MORVEL_DISP_API void* diEnvSaveCurrent();
// Makes the saved environment current again; the default one when nothing
// was saved or the saved one was deleted.
MORVEL_DISP_API void* diEnvDoneCurrent();
// Address of a named analysis or material variable in the current
// environment; null when the current environment has no such variable or
// the variable is of the other type.
MORVEL_DISP_API int* diEnvGetVariableI(const char* name);
MORVEL_DISP_API double* diEnvGetVariableD(const char* name);
