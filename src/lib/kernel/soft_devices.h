// The software devices that replace drawing by testing or measuring: the
// pick device (id 1) and the bounding-box device (id 5). Their installers
// write these entries; the hierarchical-polyline walk and the extent
// growing are shared with the pick utilities.
#pragma once

#include <cstdint>

#include <morvel/disp/tables.h>
#include <morvel/disp/types.h>

namespace kernel {

constexpr int kAlertExtentTooLarge = 197;
// Beyond this a device coordinate is taken for garbage, not for a drawing.
constexpr double kExtentLimit = 1e12;

// Node of a hierarchical polyline as the host lays it out. A node with
// children has `branching` of them, consecutive from firstChild.
struct HierNode {
    float size;
    uint32_t firstChild;  // all ones: no children
    int32_t refPoint;     // the root's is where the polyline starts
    int32_t point;
};
static_assert(sizeof(HierNode) == 16);
// Points are x, y, z and one float that is not read.
constexpr int kHierPointFloats = 4;
constexpr uint32_t kHierNoChildren = 0xFFFFFFFFu;
// The walk gives up at this depth (the root is depth 1).
constexpr int kHierMaxDepth = 26;

// Logs message 71 of the tools catalogue: a hierarchical polyline nested
// too deep.
void logNestedTooDeep();

template <typename Leaf>
bool hierWalkNode(const HierNode* nodes, int branching, double sizeLimit, Leaf& leaf, int index,
                  int* path, int depth) {
    if (depth + 1 >= kHierMaxDepth) {
        logNestedTooDeep();
        return true;
    }
    for (int d = 0; d < depth; ++d) {
        if (path[d] == index) {
            logNestedTooDeep();
            return true;
        }
    }
    path[depth] = index;
    const HierNode& node = nodes[index];
    if (node.firstChild != kHierNoChildren && !(node.size < sizeLimit)) {
        for (int c = 0; c < branching; ++c) {
            const uint64_t child = static_cast<uint64_t>(node.firstChild) + static_cast<uint64_t>(c);
            if (child > 0x7FFFFFFFu) return true;
            if (hierWalkNode(nodes, branching, sizeLimit, leaf, static_cast<int>(child), path,
                             depth + 1))
                return true;
        }
        return false;
    }
    if (node.point < 0) return true;
    return leaf(index, node.point);
}

// Visits the leaves of the tree in order: a node is descended into while
// it has children and its size is not below sizeLimit; any other node is a
// leaf, handed to leaf(nodeIndex, pointIndex), which answers true to stop.
// A branch at kHierMaxDepth, or a child link back to a node on the current
// path (a cycle, which would otherwise nest without end), logs message 71
// of the tools catalogue and stops the walk. A negative point index or a
// child index beyond the int range stops it as well. Answers true when the
// walk stopped.
template <typename Leaf>
bool hierWalk(const HierNode* nodes, int branching, double sizeLimit, Leaf&& leaf) {
    int path[kHierMaxDepth];
    return hierWalkNode(nodes, branching, sizeLimit, leaf, 0, path, 0);
}

// Grows ext (xmin, xmax, ymin, ymax) by a device point; compares in float,
// refuses a new extreme beyond kExtentLimit. Answers the number of refused
// coordinates (the caller logs them).
int growExtents(float ext[4], float x, float y);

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
