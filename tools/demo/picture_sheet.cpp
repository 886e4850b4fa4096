// The drawing sheet around the view, as a host shows where the paper of a
// plot lies, and point markers at the corners of the part's box.
#include "pictures.h"

#include <morvel/disp.h>

namespace demo {

namespace {

constexpr double kA4Width = 297, kA4Height = 210;  // millimetres, landscape
// Model millimetres per paper millimetre: the sheet then frames the part.
constexpr double kDrawingScale = 0.45;
constexpr int kBoxMarker = 5;  // a marker of the shipped marker file
constexpr _Dcolor kSheetColor{255, 230, 90};
constexpr _Dcolor kMarkerColor{255, 120, 60};

}  // namespace

int sheetPicture(PictureRun& run)
{
    if (!run.host.setStyle(Style::Shaded, run.error))
        return 1;
    TgPlotParam.paperWidth = kA4Width;
    TgPlotParam.paperHeight = kA4Height;
    TgPlotParam.userSizeOn = 0;
    TgPlotParam.rotation = 0;
    TgPlotParam.unitScale = 1;
    TgPlotParam.unitFactorX = TgPlotParam.unitFactorY = 1 / kDrawingScale;
    const Part& part = run.part;
    for (int i = 0; i < 3; ++i)
        TgPlotParam.sheetLocation[i] = (part.boxMin[i] + part.boxMax[i]) / 2;

    run.host.overlay = [&part] {
        diShowSheetLoc(DwireAt{0, kSheetColor, 0, 1});
        YkDispPubVars& pub = YkDispPubVars::get(nullptr);
        for (int corner = 0; corner < 8; ++corner) {
            _Dpoint3 p{DwireAt{0, kMarkerColor, kBoxMarker, 4}, corner & 1 ? part.boxMax[0] : part.boxMin[0],
                       corner & 2 ? part.boxMax[1] : part.boxMin[1], corner & 4 ? part.boxMax[2] : part.boxMin[2]};
            pub.primTable.point3(&p);
        }
    };
    const bool drawn = run.host.repaint(run.image, run.error);
    run.host.overlay = nullptr;
    return drawn ? 0 : 1;
}

}  // namespace demo
