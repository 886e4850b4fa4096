// The software devices that replace drawing by testing or measuring: the
// pick device (id 1) and the bounding-box device (id 5). Their installers
// write these entries; the extent growing is shared with the pick
// utilities, the hierarchical-polyline walk with the screen (hier_walk.h).
#pragma once

#include <cstdint>

#include <morvel/disp/tables.h>
#include <morvel/disp/types.h>

#include "kernel/hier_walk.h"

namespace kernel {

constexpr int kAlertExtentTooLarge = 197;
// Beyond this a device coordinate is taken for garbage, not for a drawing.
constexpr double kExtentLimit = 1e12;

// Grows ext (xmin, xmax, ymin, ymax) by a device point; compares in float,
// refuses a new extreme beyond kExtentLimit. Answers the number of refused
// coordinates (the caller logs them).
inline int growExtents(float ext[4], float x, float y) {
    int refused = 0;
    const auto side = [&refused](float& edge, float value, bool larger) {
        if (larger ? value > edge : value < edge) {
            const double d = value;
            if (larger ? d > kExtentLimit : d < -kExtentLimit) ++refused;
            else edge = value;
        }
    };
    side(ext[1], x, true);
    side(ext[0], x, false);
    side(ext[3], y, true);
    side(ext[2], y, false);
    return refused;
}

// Device entries of the pick device.
int pickPoints(int count, const float* xy);
int pickLine(const float* p, const float* q);
int pickPolyline(int count, const float* xy);
int pickTriangles(int glMode, int count, const float* xy);
int pickPolygon(int loops, const int* loopCounts, int totalPoints, const float* xy);
int pickHierPline3(double sizeLimit, int branching, const float* boxMin, const float* boxMax,
                   const void* nodes, const void* points);
int pickTextureQuad(const char* image, int a, float opacity, int b, const float* corner,
                    double width, double height);

// Device entries of the bounding-box device.
int bboxSetAttributes(const DwireAt* at);
int bboxPoints(int count, const float* xy);
int bboxLine(const float* p, const float* q);
int bboxPolyline(int count, const float* xy);
int bboxHierPline3(double sizeLimit, int branching, const float* boxMin, const float* boxMax,
                   const void* nodes, const void* points);
int bboxTextureQuad(const char* image, int a, float opacity, int b, const float* corner,
                    double width, double height);

// Writes the entries above into the device table.
void pickDeviceEntries(DispDevTable& t);
void bboxDeviceEntries(DispDevTable& t);

}  // namespace kernel
