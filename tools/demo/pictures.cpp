/*
 * Binds each output file name to the function that makes it, in one constant table that other
 * files walk by index up to kPictureCount. Entries without a third value leave ownFile false.
 */
#include "pictures.h"

namespace demo {

// A later feature adds its picture here, with its function in a file of its own.
const Picture kPictures[] = {
    {"part-shaded.png", shadedPicture},
    {"part-wire.png", wirePicture},
    {"part-pick.png", pickPicture},
    {"part-levels.png", levelsPicture},
    {"part-background.png", backgroundPicture},
    {"part-offscreen.png", offscreenPicture},
    {"part-sheet.png", sheetPicture},
    {"part-section.png", sectionPicture},
    {"part-arrow.png", arrowPicture},
    {"part-analysis.png", analysisPicture},
    {"part-metal.png", metalPicture},
    {"part-shadow.png", shadowPicture},
    {"part-layout.png", layoutPicture},
    {"part-labels.png", labelsPicture},
    {"part-buffers.png", buffersPicture},
    {"part.eps", epsPlot, true},
    {"part.hpgl", hpglPlot, true},
    {"part.emf", emfPlot, true},
    {"part.tif", tiffPlot, true},
    {"part.pcl", pclPlot, true},
    {"part-export.png", pngExport, true},
};
// Must stay in this file: the header declares kPictures without a bound, so sizeof works only
// where the initializer is visible. The header's extern also gives both constants external
// linkage.
const size_t kPictureCount = sizeof kPictures / sizeof kPictures[0];

}  // namespace demo
