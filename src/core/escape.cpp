/*
 * Defines the escape flags and replaceable hooks; by default the check reports TgEscapeFlag unless
 * TgEscapeDisable is set.
 */
#include <morvel/core.h>

namespace {

void escStart() {}
void escEnd() {}
int escCheck() { return TgEscapeDisable ? 0 : TgEscapeFlag != 0; }
int escCnt() { return 0; }

} // namespace

int TgEscapeFlag = 0;
int TgSkipPushEscaper = 0;
int TgEchoEscaped = 0;
int TgEscapeDisable = 0;

void (*TqEscStart)() = escStart;
int (*TqEscCheck)() = escCheck;
void (*TqEscEnd)() = escEnd;
int (*TqEscCnt)() = escCnt;
