// The screen device's installer: all 41 entries of the device table.
#include <morvel/disp/attributes.h>
#include <morvel/disp/dispatch.h>
#include <morvel/disp/entity_shaders.h>
#include <morvel/disp/lights.h>
#include <morvel/disp/screen.h>
#include <morvel/disp/shader_uniforms.h>
#include <morvel/disp/vars.h>

#include "gl/screen_internal.h"
#include "kernel/devices.h"

namespace {

// Fills the last slot of the device table, so a call through it does nothing and reports 0.
int screenNullEntry() { return 0; }

}  // namespace

void screen::quadShaderOn(int type) { diShdrOn(TeShaderType(type)); }

// The colours arrive by value, so the four addresses handed on point at this call's own parameters
// and are valid only until it returns.
void screen::quadShaderCorners(_Dcolor c0, _Dcolor c1, _Dcolor c2, _Dcolor c3)
{
    diShdrSetColorCorners(&c0, &c1, &c2, &c3);
}

int screenDeviceInstall()
{
    YkDispPubVars& pub = YkDispPubVars::get(nullptr);
    // The entries are matched to the table's members by position alone. Swapping two of the same
    // signature, such as screenLine2 and screenLine3, still compiles but sends calls to the wrong
    // one.
    pub.devTable = DispDevTable{
        screenLoadViewMatrix, screenPushMatrix,    screenPopMatrix,     screenMatrixChanged,
        screenSetPipe,        screenSetAttributes, screenSetLight,      diSetAt_Face,
        screenClearRect,      screenClear,         screenPoints,        screenLine,
        screenPolyline,       screenTriangles,     screenPolygon,       screenText,
        screenFrame,          screenEchoLine,      screenEchoPolyline,  screenPoints3,
        screenLine2,          screenLine3,         screenPline2,        screenPline3,
        screenPrim2,          screenPoly2,         screenText3,         screenFacets,
        screenTriSet,         screenTriStrips,     screenStripOutlines, screenSilhouettes,
        screenCircle2,        screenCircle3,       screenArc2,          screenArc3,
        screenHierPline3,     screenTriEdges,      screenTextureQuad,   screenColorRect,
        screenNullEntry,
    };
    // screenColorRect reads this mode, so it is set along with the table.
    pub.devMode = DISP_DEV_SCREEN;
    return 0;
}
