#include "kernel/hier_walk.h"

#include <morvel/core.h>

#include <cstdint>
#include <unordered_map>

namespace kernel {
namespace {

constexpr int32_t kNoChildren = -1;

enum class Mark : uint8_t { OnPath, Done };

struct Walk {
    const DspHierNode* nodes;
    int branching;
    double sizeLimit;
    HierFault onFault;
    const std::function<bool(int, int)>& leaf;
    std::unordered_map<int32_t, Mark> marks;
    HierWalkResult result;

    // true when the walk ends here.
    bool fault()
    {
        if (onFault == HierFault::EndsWalk)
            result.stopped = true;
        return result.stopped;
    }

    bool nestingFault()
    {
        TqErrLogNum(TqToolsErrID(), TQ_TOOLS_NESTED_TOO_DEEP, "", 0);
        return fault();
    }

    bool badIndex()
    {
        result.badIndex = true;
        return fault();
    }

    bool node(int32_t index, int depth)
    {
        if (depth >= kHierMaxDepth)
            return nestingFault();
        const auto [at, fresh] = marks.emplace(index, Mark::OnPath);
        if (!fresh)
            return at->second == Mark::OnPath ? nestingFault() : false;
        const DspHierNode& n = nodes[index];
        bool stop = false;
        if (n.firstChild != kNoChildren && !(n.size < sizeLimit)) {
            if (n.firstChild < 0 || branching < 0 || n.firstChild > INT32_MAX - branching)
                stop = badIndex();
            else
                for (int c = 0; !stop && c < branching; ++c)
                    stop = node(n.firstChild + c, depth + 1);
        } else if (n.endPoint < 0) {
            stop = badIndex();
        } else if (leaf(index, n.endPoint)) {
            stop = result.stopped = true;
        }
        marks[index] = Mark::Done;
        return stop;
    }
};

}  // namespace

HierWalkResult hierWalk(const DspHierNode* nodes, int branching, double sizeLimit, HierFault onFault,
                        const std::function<bool(int, int)>& leaf)
{
    Walk w{nodes, branching, sizeLimit, onFault, leaf, {}, {}};
    w.node(0, 1);
    return w.result;
}

}  // namespace kernel
