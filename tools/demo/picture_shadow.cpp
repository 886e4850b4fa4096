// The part over the soft drop shadow it casts on a plane a little below
// it: the model rendered once from above into the shadow target, blurred,
// and laid under the part in the facets pass of each repaint.
#include "pictures.h"

#include <morvel/disp.h>
#include <morvel/disp/shadow.h>

namespace demo {

namespace {

constexpr int kShadowSwitch = 13;  // the byte of TgVisualEnv that turns the drop shadow on

// What covers the shadow plane is all the shadow image needs: the faces in
// the shadow shader while the library renders from above; the shadow
// under the part's plain passes otherwise.
void modelWithShadow(const Host& host)
{
    YkDispPubVars& pub = YkDispPubVars::get(nullptr);
    if (pub.shadowRendering) {
        diDrawSetupFacetsOpaque();
        diShaderOn(kShdrShadowSave);
        host.drawFaces();
        diShaderOff();
        return;
    }
    diDrawSetupFacetsOpaque();
    diDShadowDraw();
    diDrawSetupFaceOpaque();
    host.drawFaces();
    diDrawSetupWire();
    host.drawEdges();
}

}  // namespace

int shadowPicture(PictureRun& run)
{
    Host& host = run.host;
    if (TgDisplayLevel < 20) {
        run.error = "the drop shadow needs display level 20 or above, not " + std::to_string(TgDisplayLevel);
        return 1;
    }
    if (!host.setStyle(Style::Shaded, run.error))
        return 1;
    TgVisualEnv[kShadowSwitch] = 1;
    host.model = [&host] { modelWithShadow(host); };
    const int saved = diDShadowSave();
    const bool drawn = saved == 0 && host.repaint(run.image, run.error);
    host.model = nullptr;
    diDShadowBufferDel();
    TgVisualEnv[kShadowSwitch] = 0;
    if (saved != 0) {
        run.error = "the drop shadow was not rendered (" + std::to_string(saved) + ")";
        return 1;
    }
    return drawn ? 0 : 1;
}

}  // namespace demo
