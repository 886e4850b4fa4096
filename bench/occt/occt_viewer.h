// Open CASCADE's V3d viewer as a contender of the view bench, behind an
// interface free of its types and of its GL header, which cannot share a
// translation unit with libepoxy's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bench::occt {

// One face of the host's records: its own vertices and one triangle strip
// over them (run[0] the strip's length, then its vertex numbers).
struct FaceStrip {
    const float* positions = nullptr;
    const float* normals = nullptr;
    int vertexCount = 0;
    const int32_t* run = nullptr;
};

// A viewer of one view in an X window of the given size, shaded parts lit
// per vertex, frames drawn into the back buffer without a swap (the library
// draws into a pbuffer, so neither pays for a presentation). Each call
// makes the viewer's context current; release() leaves none current, so
// that another API's context can be made current on this thread.
class Viewer {
public:
    // Ends the program, naming the reason, when there is no X display or
    // no GL context.
    Viewer(int width, int height, const float background[3]);
    ~Viewer();
    Viewer(const Viewer&) = delete;
    Viewer& operator=(const Viewer&) = delete;

    // An orthographic view along -z, centred on (x, y), showing `span`
    // world units across the frame's shorter side.
    void frameTop(double x, double y, double span);
    // One shaded presentation of the part's faces, built from the strips
    // (a face carrying the triangles, shown in shaded mode), without
    // selection and without a redraw.
    void addPart(const FaceStrip* faces, size_t count);
    // Removes every part and draws once, so that the viewer has freed
    // their GL resources before the next timed frame.
    void removeAll();
    size_t parts() const;
    // One full frame of the view, finished (glFinish).
    void redraw();
    // The last frame's RGBA pixels, bottom row first.
    std::vector<uint8_t> readFrame();
    void release();
    std::string renderer();

private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace bench::occt
