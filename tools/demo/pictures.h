// The pictures of the example host. Each is one function in a file of its
// own, listed once in kPictures (pictures.cpp): it draws through the host,
// fills the image and may leave a line of what it found in `note`. The
// runner times it, writes the image and prints one line for it. A plot
// writes its file itself; the runner then prints the file's size.
#pragma once

#include "host.h"

#include <filesystem>
#include <string>

namespace demo {

struct PictureRun {
    Host& host;      // started at the picture's size and the default level
    const Part& part;
    int width, height;
    Image image;      // what the picture writes
    std::string note;   // printed after the picture's line
    std::string error;  // why it failed
    std::filesystem::path file;  // where the picture goes in the output folder
};

// 0 on success, 1 with `error` set.
using PictureFunction = int (*)(PictureRun& run);

struct Picture {
    const char* file;  // written into the output folder
    PictureFunction make;
    // The picture writes the file itself (a plot) instead of an image.
    bool ownFile = false;
};

int shadedPicture(PictureRun& run);
int wirePicture(PictureRun& run);
int pickPicture(PictureRun& run);
int levelsPicture(PictureRun& run);
int backgroundPicture(PictureRun& run);
int offscreenPicture(PictureRun& run);
int sheetPicture(PictureRun& run);
int sectionPicture(PictureRun& run);
int arrowPicture(PictureRun& run);
int analysisPicture(PictureRun& run);
int metalPicture(PictureRun& run);
int shadowPicture(PictureRun& run);
int layoutPicture(PictureRun& run);
int labelsPicture(PictureRun& run);
int buffersPicture(PictureRun& run);
int epsPlot(PictureRun& run);
int hpglPlot(PictureRun& run);
int emfPlot(PictureRun& run);
int tiffPlot(PictureRun& run);
int pclPlot(PictureRun& run);
int pngExport(PictureRun& run);

extern const Picture kPictures[];
extern const size_t kPictureCount;

}  // namespace demo
