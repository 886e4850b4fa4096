// The one walk of a hierarchical polyline, shared by the screen, pick and
// bounding-box devices.
#pragma once

#include <functional>

#include <morvel/disp/screen.h>

namespace kernel {

// Points are x, y, z and one float that is not read.
constexpr int kHierPointFloats = 4;
// The walk gives up below this many levels (the root is level 1).
constexpr int kHierMaxDepth = 26;

// What a fault does to the walk: a node nested too deep or reached again
// along its own path (message 71 of the tools catalogue), or an index that
// cannot be in the arrays.
enum class HierFault { EndsWalk, SkipsNode };

struct HierWalkResult {
    bool stopped = false;   // the leaf asked to stop, or a fault ended the walk
    bool badIndex = false;  // an index that cannot be in the arrays was met
};

// Visits the leaves in order: a node is descended into while it has
// children (firstChild not -1) and its size is not below sizeLimit; any
// other node is a leaf, handed to leaf(nodeIndex, endPoint), which answers
// true to stop. Each node is walked at most once per walk, so that a record
// whose nodes share children costs what its size costs: a node met again
// off its own path (its subtree was walked already) is passed over without
// a word. Node and point indices are checked for sign and overflow only:
// the record does not say how many it has.
HierWalkResult hierWalk(const DspHierNode* nodes, int branching, double sizeLimit, HierFault onFault,
                        const std::function<bool(int node, int point)>& leaf);

}  // namespace kernel
