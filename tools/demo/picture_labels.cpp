// The main view labelled in GL text, the view's name and the part's name in
// the top left corner, and a balloon with a leader naming the top face.
#include "pictures.h"

#include <morvel/disp.h>
#include <morvel/disp/text.h>

#include <cstdio>

namespace demo {

namespace {

constexpr const char* kFont = "DejaVu Sans";
constexpr int kLabelSize = 14, kBalloonSize = 11;
constexpr _Dcolor kLabelColor{255, 255, 160};
constexpr _Dcolor kBalloonColor{250, 240, 200}, kBalloonTextColor{30, 30, 30}, kLeaderColor{255, 150, 0};
// The face the balloon names and a point of it.
constexpr int kTopFace = 16;
constexpr float kOnTop[3] = {-38, 0, 30};
// The balloon's box from the anchor, in points: up and to the right.
constexpr float kLeaderDx = 25, kLeaderDy = 25;
constexpr uint8_t kUpperRight = 1;
constexpr uint8_t kLeaderLine = 2;

}  // namespace

int labelsPicture(PictureRun& run)
{
    Host& host = run.host;
    if (!host.setStyle(Style::Shaded, run.error))
        return 1;
    if (size_t(kTopFace) >= run.part.faces.size()) {
        run.error = "the part has no face " + std::to_string(kTopFace);
        return 1;
    }
    const std::string face = run.part.faces[size_t(kTopFace)].name;
    float anchor[2];
    host.pixelOf(kOnTop, anchor);
    const int width = run.width, height = run.height;
    host.overlay = [&face, anchor, width, height] {
        YkDispPubVars& pub = YkDispPubVars::get(nullptr);
        // Labels: pixels from the view centre, y up.
        const DwireAt label{0, kLabelColor, 0, 1};
        pub.devTable.setAttributes(&label);
        const float left = 8 - width / 2.0f, top = height / 2.0f - 8 - kLabelSize;
        glFontDispStr(kFont, kLabelSize, "Isometric", left, top, 0);
        glFontDispStr(kFont, kLabelSize, "part", left, top - 1.5f * kLabelSize, 0);

        _Dballoon b{};
        b.text = face.c_str();
        b.anchor[0] = anchor[0];
        b.anchor[1] = anchor[1];
        b.windowPixels = 1;
        b.quadrant = kUpperRight;
        b.leader = kLeaderLine;
        b.leaderDx = kLeaderDx;
        b.leaderDy = kLeaderDy;
        b.background = 1;
        b.backgroundColor = kBalloonColor;
        b.frame = 1;
        b.inFront = 1;
        b.fontName = kFont;
        b.fontSize = kBalloonSize;
        b.textColor = kBalloonTextColor;
        b.wire = DwireAt{0, kLeaderColor, 0, 1};
        diDrawSetupFacetsOpaque();
        pub.primTable.balloon(&b);
    };
    const bool drawn = host.repaint(run.image, run.error);
    host.overlay = nullptr;
    if (!drawn)
        return 1;
    char line[200];
    std::snprintf(line, sizeof line, "labels \"Isometric\" and \"part\"; a balloon on \"%s\" at pixel (%d, %d)",
                  face.c_str(), int(anchor[0]), int(anchor[1]));
    run.note = line;
    return 0;
}

}  // namespace demo
