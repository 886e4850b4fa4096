// The screen device's installer: all 41 device entries. The matrix, pipe,
// attribute and light entries are the GL device's own; the drawing entries
// below do not reach OpenGL yet: each ignores its arguments and answers 0,
// so a draw through the screen runs to its end and draws nothing.
#include <morvel/disp/attributes.h>
#include <morvel/disp/dispatch.h>
#include <morvel/disp/lights.h>
#include <morvel/disp/vars.h>

#include "kernel/devices.h"

namespace {

int screenClearRect(int, int, int, _Dcolor, const _Dcolor*) { return 0; }
int screenClear(int, _Dcolor, const _Dcolor*, int) { return 0; }
int screenPoints(int, const float*) { return 0; }
int screenLine(const float*, const float*) { return 0; }
int screenPolyline(int, const float*) { return 0; }
int screenTriangles(int, int, const float*) { return 0; }
int screenPolygon(int, const int*, int, const float*) { return 0; }
int screenText(const float*, const char*) { return 0; }
int screenFrame(void*) { return 0; }
int screenEchoLine(const int*, const int*) { return 0; }
int screenEchoPolyline(int, const int*) { return 0; }
int screenPoints3(int, const float*, const float*) { return 0; }
int screenLine2(int, const float*, const float*) { return 0; }
int screenLine3(int, const float*, const float*) { return 0; }
int screenPline2(int, int, const void*, const void*, const void*) { return 0; }
int screenPline3(int, void*) { return 0; }
int screenPrim2(int, int, const float*) { return 0; }
int screenPoly2(int, const int*, int, const float*) { return 0; }
int screenText3(const float*, int, const char*) { return 0; }
int screenFacets(int, const float*) { return 0; }
int screenTriSet(const char*, int, void*) { return 0; }
int screenTriStrips(const char*, int, void*) { return 0; }
int screenStripOutlines(int, int, const int*, const void*) { return 0; }
int screenSilhouettes(int, int, void*) { return 0; }
int screenCircle2(int, uint8_t, const double*, double) { return 0; }
int screenCircle3(int, uint8_t, const _Dmatrix3*, double) { return 0; }
int screenArc2(int, const double*, double, double, double) { return 0; }
int screenArc3(int, const _Dmatrix3*, double, double, double) { return 0; }
int screenHierPline3(double, int, const float*, const float*, const void*, const void*) { return 0; }
int screenTriEdges(int, void*) { return 0; }
int screenTextureQuad(const char*, int, float, int, const float*, double, double) { return 0; }
int screenColorRect(const void*, double, double, double, double, int) { return 0; }
int screenNullEntry() { return 0; }

}  // namespace

int screenDeviceInstall()
{
    YkDispPubVars& pub = YkDispPubVars::get(nullptr);
    pub.devTable = DispDevTable{
        screenLoadViewMatrix, screenPushMatrix,   screenPopMatrix,     screenMatrixChanged,
        screenSetPipe,        screenSetAttributes, screenSetLight,     diSetAt_Face,
        screenClearRect,      screenClear,        screenPoints,        screenLine,
        screenPolyline,       screenTriangles,    screenPolygon,       screenText,
        screenFrame,          screenEchoLine,     screenEchoPolyline,  screenPoints3,
        screenLine2,          screenLine3,        screenPline2,        screenPline3,
        screenPrim2,          screenPoly2,        screenText3,         screenFacets,
        screenTriSet,         screenTriStrips,    screenStripOutlines, screenSilhouettes,
        screenCircle2,        screenCircle3,      screenArc2,          screenArc3,
        screenHierPline3,     screenTriEdges,     screenTextureQuad,   screenColorRect,
        screenNullEntry,
    };
    pub.devMode = DISP_DEV_SCREEN;
    return 0;
}
