// The definition files of "supp": point markers, line styles, sheet sizes.
// Reading their records belongs to the symbol code; what is here finds and
// opens the files so that the start-up can tell a missing sheet file.
#include <cstdio>

#include <morvel/core.h>
#include <morvel/disp/globals.h>

#include "prim.h"

namespace {

constexpr int kAlertSheetNotFound = 178;

char sheetFile[prim::kSheetFileNameSize] = "DEF_SHEET";

}  // namespace

char* prim::sheetFileName() { return sheetFile; }

int diLoadPmark(char*) { return 0; }
int diLoadLstyle(char*) { return 0; }
int diFreePmark() { return 0; }

int diLoadSheetSize(const char* name)
{
    char path[256];
    if (!name || TqStrCpy(path, name, sizeof path) != 0 || TqStrIsBlank(path) ||
        !TqPathFindIn(path, sizeof path, "supp", 1)) {
        TqErrLogNum(TqDispErrID(), kAlertSheetNotFound, "", 0);
        return 1;
    }
    // The name is kept whole or not at all: a cut name would name another file.
    if (TqStrByteLen(name) > int(sizeof sheetFile))
        return 1;
    if (name != sheetFile)
        TqStrCpy(sheetFile, name, sizeof sheetFile);
    FILE* file = nullptr;
    if (TqFileOpen(&file, path, "r") != 0 || !file) {
        TqErrLogSys(path, "", 0);
        return 1;
    }
    std::fclose(file);
    return 0;
}
