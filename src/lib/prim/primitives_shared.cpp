// Primitives that both display spaces install. They draw nothing yet and
// answer 0 ("go on"), so a caller walking a drawing never stops on them.
#include <morvel/disp/dispatch.h>

int drAnno(void*) { return 0; }
int drArrowset3(void*) { return 0; }
int drCopious2(void*) { return 0; }
int drCopious3(void*) { return 0; }
int drFrame3(void*) { return 0; }
int drPoint2(void*) { return 0; }
int drPoint3(void*) { return 0; }
int drTriad3(void*) { return 0; }
int doTriStrip3UI(const char*, int, void*) { return 0; }
int drBalloon(void*) { return 0; }
int drCns2(void*) { return 0; }
