// The part cut by the dynamic section: the near half taken away by one box
// plane through the middle, the cut faces capped with a hatch through the
// stencil passes, and the plane's outline.
#include "pictures.h"

#include <morvel/disp.h>

namespace demo {

namespace {

// Box plane 4 moves along the base frame's y axis with its normal toward
// -y: toward the isometric eye, so it keeps the far (+y) half.
constexpr int kNearPlane = 4;
constexpr int kCrossHatch = 2;
constexpr _Dcolor kCapColor{235, 150, 60};

// The capping passes as a host runs them at the buffer levels: the faces
// count the cut's depth in the stencil (back faces up, front faces down),
// the cap fills where the count stays 1, then the kept part is drawn
// clipped, then the plane's outline.
void sectionedModel(const Host& host)
{
    YkDispPubVars& pub = YkDispPubVars::get(nullptr);
    const TsLim3 box = host.modelBox();
    diDrawSetupFacetsOpaque();
    diSectStart();
    diSectSetup(1);
    diClipSetBuff(1);
    diShaderOff();
    host.drawFaces();
    diSectSetup(2);
    diClipSetBuff(2);
    diShaderOff();
    host.drawFaces();
    // The hatch is keyed out of the cap's colour: a blended item.
    diDrawSetupFacetsTransFront();
    diClipSetBuff(3);
    // The cap lies in its own plane: clipped by it, rounding would keep
    // only some of its pixels. The stencil alone bounds it.
    diClipPln(0);
    diShaderOff();
    diSectCap(0, &box);
    diShaderOff();
    diClipSetBuff(0);
    diDrawSetupFaceOpaque();
    diSectSetup(3);
    host.drawFaces();
    diDrawSetupWire();
    host.drawEdges();
    pub.dynSection.drawClipPlanes();
    diClipPln(0);
}

}  // namespace

int sectionPicture(PictureRun& run)
{
    Host& host = run.host;
    // The stencil passes and clip planes belong to the buffer levels.
    if (TgDisplayLevel != 21 && TgDisplayLevel != 32 && !host.start(run.width, run.height, 32, run.error))
        return 1;
    if (!host.setStyle(Style::Shaded, run.error))
        return 1;
    YkDispPubVars& pub = YkDispPubVars::get(nullptr);
    diSectInitPlanes();
    DynSection& section = pub.dynSection;
    section.setMode(0);
    section.setActivePlane(kNearPlane);
    section.setPlaneOffset(kNearPlane, 0);
    section.setEnabled(1);
    if (diSectMatIsFrwd(kNearPlane) != 1) {
        run.error = "the section plane does not face the eye";
        return 1;
    }
    pub.sectHatchKind = kCrossHatch;
    // The cap's own colour, not the colour of the face drawn last.
    pub.sectCapUseColor = 0;
    pub.sectCapColor2 = kCapColor;

    host.model = [&host] { sectionedModel(host); };
    const bool drawn = host.repaint(run.image, run.error);
    host.model = nullptr;
    section.setEnabled(0);
    return drawn ? 0 : 1;
}

}  // namespace demo
