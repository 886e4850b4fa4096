// Primitives of the three-dimensional display space, which hand model
// coordinates to the device's 3D entries. They draw nothing yet and answer
// 0 ("go on").
#include <morvel/disp/dispatch.h>

int doArc2(int, void*) { return 0; }
int doArc3(int, void*) { return 0; }
int doArrow3(int, void*) { return 0; }
int doArcArrow3(int, void*) { return 0; }
int doCircle2(int, void*) { return 0; }
int doCircle3(int, void*) { return 0; }
int doFacetSet3(void*) { return 0; }
int doLine2(int, void*) { return 0; }
int doLine3(int, void*) { return 0; }
int doPline2(void*) { return 0; }
int doPline3(int, void*) { return 0; }
int doTriEdge3(int, void*) { return 0; }
int doPoint(void*) { return 0; }
int doTriag2(void*) { return 0; }
int doPoly2(void*) { return 0; }
int doTriSet3(const char*, int, void*) { return 0; }
int doTriStrip3(const char*, int, void*) { return 0; }
int doHierPline3(void*) { return 0; }
int doTextureQuad2(void*) { return 0; }
int doSphere(int, void*) { return 0; }
int doCube(int, void*) { return 0; }
int doPyramid(int, void*) { return 0; }
int doTextureQuad3(void*) { return 0; }
int doMarker3(void*) { return 0; }
