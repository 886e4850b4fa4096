// An arrow glyph pointing down into the bore, drawn as a shaded solid and
// lit by one directional light from the left: its left side lit, its right
// side in shade.
#include "pictures.h"

#include <morvel/disp.h>

#include <cstdio>

namespace demo {

namespace {

constexpr _Dcolor kArrowColor{200, 60, 50};
constexpr float kArrowScale = 6;  // multiples of the library's arrow size
// Where the arrow ends and where it comes from: the bore's axis, from above.
constexpr float kTip[3] = {0, 0, 30}, kTail[3] = {0, 0, 80};

}  // namespace

int arrowPicture(PictureRun& run)
{
    Host& host = run.host;
    if (!host.setStyle(Style::Shaded, run.error))
        return 1;
    // One light, in eye space travelling to the right and into the screen.
    DspLight light{};
    light.on = 1;
    light.type = 2;  // directional
    light.color = {255, 255, 255};
    light.intensity = 0.8f;
    light.direction[0] = 0.8f;
    light.direction[2] = -0.6f;
    if (diSetLite(0, &light) != 0 || diSwLite(0, 1) != 0) {
        run.error = "the light was refused";
        return 1;
    }
    for (int i = 1; i < 8; ++i)
        diSwLite(i, 0);

    host.overlay = [] {
        _Darrow3 arrow{};
        arrow.head = DwireAt{0, kArrowColor, 0, 1};
        arrow.scale = kArrowScale;
        for (int k = 0; k < 3; ++k) {
            arrow.tail[k] = kTail[k];
            arrow.tip[k] = kTip[k];
        }
        arrow.endAtTip = 1;
        diDrawSetupFacetsOpaque();
        doArrow3(TgVBOID_Arrow_Standard, &arrow);
    };
    const bool drawn = host.repaint(run.image, run.error);
    host.overlay = nullptr;
    if (!drawn)
        return 1;
    // The arrow is one arrow size long, ending at the tip: its shaft's
    // middle stands a little over half of that above.
    const float shaft[3] = {kTip[0], kTip[1], kTip[2] + 0.6f * diArrowSize() * kArrowScale};
    float tip[2], middle[2];
    host.pixelOf(kTip, tip);
    host.pixelOf(shaft, middle);
    char line[160];
    std::snprintf(line, sizeof line, "arrow tip at pixel (%d, %d), shaft at (%d, %d), lit from the left", int(tip[0]),
                  int(tip[1]), int(middle[0]), int(middle[1]));
    run.note = line;
    return 0;
}

}  // namespace demo
