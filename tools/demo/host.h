// The example host: what a CAD host does to have the library draw its part.
// One start-up per session in a pbuffer and GL context of the host's own, a
// document environment with its window record and view, the draw and pick
// callbacks, the part uploaded to the library's buffers, repaints through
// the library's redraw, and the shut-down.
#pragma once

#include "part.h"

#include <morvel/platform.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace demo {

// Pixels as GL reads them: bottom row first, four bytes a pixel.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

enum class Style {
    Shaded,      // faces lit, edges over them
    HiddenLine,  // edges only, the hidden ones in the hidden-line style
};

class Host {
public:
    explicit Host(const Part& part) : part_(part) {}
    ~Host() { stop(); }
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Start-up at the given size. levelCap 0 takes the level the GL allows;
    // 15 or 32 caps it. The view is isometric and zoomed to the part.
    bool start(int width, int height, int levelCap, std::string& error);
    // Shut-down; nothing when not started.
    void stop();

    // The display mode and the edges' colour of the style; the edge buffers
    // follow a change.
    bool setStyle(Style style, std::string& error);
    // The face drawn highlighted, -1 for none; the part's buffers follow.
    bool setHighlight(int face, std::string& error);
    // The material every face is uploaded with: its id and the name it was
    // registered under; 0 and "" for none. The part's buffers follow.
    bool setMaterial(int id, const std::string& name, std::string& error);

    // Drawn in the wire pass after the part's edges, as a host draws its
    // annotations; empty for none.
    std::function<void()> overlay;
    // Draws the part in place of the plain passes of the style, as a host
    // runs a pass sequence of its own (a section's stencil passes); it draws
    // through drawFaces and drawEdges. Empty for the plain passes.
    std::function<void()> model;
    // Every face of the part (the highlighted one lit as such) and every
    // edge, each through its buffer or the primitive table.
    void drawFaces() const;
    void drawEdges() const;
    // The box of the part.
    TsLim3 modelBox() const;

    // One repaint of the window through the library, read back. Adds the
    // repaint's time to frameSeconds.
    bool repaint(Image& image, std::string& error);
    double frameSeconds = 0;

    // The face under a window pixel (x right, y down), picked with the
    // software pick device; the nearest of the faces the pick reports.
    // -1 when the pick finds none. `hits` receives every face reported.
    int pick(float x, float y, std::vector<int>* hits = nullptr);
    // The window pixel of a point of the part.
    void pixelOf(const float world[3], float pixel[2]) const;

private:
    bool upload(std::string& error);
    static int drawCallback(int view);
    void drawView() const;
    static int pickCallback(int view, int arg, void* data);
    static void modelBoxCallback(TsLim3* box);
    static _Dcolor* hiliteColorCallback(_Dcolor* color);
    // Whether a vector plot device is drawing.
    static bool plotting();
    void drawFaces(int partId) const;
    _Dcolor edgeColor(const Edge& e) const;
    double depthAt(int face, const float world[3], const float towardEye[3]) const;

    const Part& part_;
    Style style_ = Style::Shaded;
    int highlight_ = -1;
    int materialId_ = 0;
    std::string materialName_;
    bool started_ = false;
    bool uploaded_ = false;
    HDC dc_ = nullptr;
    HGLRC rc_ = nullptr;
    std::unique_ptr<HbDi::Context> context_;
    std::vector<int> pickHits_;
};

}  // namespace demo
