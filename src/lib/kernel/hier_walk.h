// The one walk of a hierarchical polyline, shared by the screen, pick and
// bounding-box devices.
#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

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

// Logs message 71 of the tools catalogue.
void logHierNestedTooDeep();

// Per node of one walk: not met yet, on the path being walked, or walked.
// The record does not say how many nodes it has, so the marks are kept in
// pages made as the walk reaches them: memory follows the nodes walked, not
// the largest index met.
class HierMarks {
public:
    // Not a character type: a store of a mark cannot alias the walk's other
    // values, which the compiler may then keep at hand.
    enum class Mark : uint8_t { New = 0, OnPath = 1, Done = 2 };

    Mark& at(int32_t index)
    {
        const size_t page = size_t(uint32_t(index)) >> kPageBits;
        const size_t offset = size_t(index) & ((size_t(1) << kPageBits) - 1);
        // Siblings lie side by side: most look-ups hit the page of the last.
        if (page == lastPage_)
            return last_[offset];
        if (page >= pages_.size())
            pages_.resize(page + 1);
        std::unique_ptr<Mark[]>& p = pages_[page];
        if (!p)
            p.reset(new Mark[size_t(1) << kPageBits]());
        lastPage_ = page;
        last_ = p.get();
        return last_[offset];
    }

private:
    static constexpr int kPageBits = 12;
    std::vector<std::unique_ptr<Mark[]>> pages_;
    size_t lastPage_ = SIZE_MAX;
    Mark* last_ = nullptr;
};

// Leaves in one run of HierLeafRuns.
constexpr int kHierRunLeaves = 256;

// One leaf as the walk meets it.
struct HierLeaf {
    int32_t node, point;
};

// A leaf callable that collects the leaves and hands them on in runs, so
// that a device can project and judge a run in one tight loop:
// process(run, count) answers true to stop, and the walk then stops as if
// the leaf that decided had answered true. The walk flushes the run before
// it reports a fault and at its end, so that what the device does and what
// the walk logs keep their order, and nothing is reported past a stop.
template <class Process>
class HierLeafRuns {
public:
    explicit HierLeafRuns(Process& process) : process_(process) {}
    bool operator()(int node, int point)
    {
        run_[count_++] = {node, point};
        return count_ == kHierRunLeaves ? flush() : false;
    }
    bool flush()
    {
        const int n = count_;
        count_ = 0;
        return n > 0 && process_(run_, n);
    }

private:
    Process& process_;
    HierLeaf run_[kHierRunLeaves];
    int count_ = 0;
};

template <class T, class = void>
struct HasFlush : std::false_type {};
template <class T>
struct HasFlush<T, std::void_t<decltype(std::declval<T&>().flush())>> : std::true_type {};

template <class Leaf>
struct HierWalk {
    const DspHierNode* nodes;
    int branching;
    double sizeLimit;
    HierFault onFault;
    Leaf& leaf;
    HierMarks marks;
    HierWalkResult result;

    // true when the walk ends here.
    bool fault()
    {
        if (onFault == HierFault::EndsWalk)
            result.stopped = true;
        return result.stopped;
    }

    // Hands on the leaves a run holds; true when they stop the walk.
    bool flushLeaves()
    {
        if constexpr (HasFlush<std::remove_reference_t<Leaf>>::value) {
            if (leaf.flush())
                return result.stopped = true;
        }
        return false;
    }

    bool nestingFault()
    {
        if (flushLeaves())
            return true;
        logHierNestedTooDeep();
        return fault();
    }

    bool badIndex()
    {
        if (flushLeaves())
            return true;
        result.badIndex = true;
        return fault();
    }

    // node(index, depth), with a leaf handled in place: a leaf is never on
    // the path while the walk goes on, so it is marked walked at once.
    bool child(int32_t index, int depth)
    {
        const DspHierNode& n = nodes[index];
        if (depth >= kHierMaxDepth || !(n.firstChild == -1 || n.size < sizeLimit))
            return node(index, depth);
        using Mark = HierMarks::Mark;
        Mark& mark = marks.at(index);
        if (mark != Mark::New)
            return mark == Mark::OnPath ? nestingFault() : false;
        mark = Mark::Done;
        if (n.endPoint < 0)
            return badIndex();
        if (leaf(index, n.endPoint))
            return result.stopped = true;
        return false;
    }

    bool node(int32_t index, int depth)
    {
        if (depth >= kHierMaxDepth)
            return nestingFault();
        using Mark = HierMarks::Mark;
        Mark& mark = marks.at(index);
        if (mark != Mark::New)
            return mark == Mark::OnPath ? nestingFault() : false;
        mark = Mark::OnPath;
        const DspHierNode& n = nodes[index];
        bool stop = false;
        if (n.firstChild != -1 && !(n.size < sizeLimit)) {
            if (n.firstChild < 0 || branching < 0 || n.firstChild > INT32_MAX - branching)
                stop = badIndex();
            else
                for (int c = 0; !stop && c < branching; ++c)
                    stop = child(n.firstChild + c, depth + 1);
        } else if (n.endPoint < 0) {
            stop = badIndex();
        } else if (leaf(index, n.endPoint)) {
            stop = result.stopped = true;
        }
        // Pages never move once made, so the mark is still where it was.
        mark = Mark::Done;
        return stop;
    }
};

// Visits the leaves in order: a node is descended into while it has
// children (firstChild not -1) and its size is not below sizeLimit; any
// other node is a leaf, handed to leaf(nodeIndex, endPoint), which answers
// true to stop. Each node is walked at most once per walk, so that a record
// whose nodes share children costs what its size costs: a node met again
// off its own path (its subtree was walked already) is passed over without
// a word. Node and point indices are checked for sign and overflow only:
// the record does not say how many it has.
template <class Leaf>
HierWalkResult hierWalk(const DspHierNode* nodes, int branching, double sizeLimit, HierFault onFault, Leaf&& leaf)
{
    HierWalk<Leaf> w{nodes, branching, sizeLimit, onFault, leaf, {}, {}};
    if (!w.node(0, 1))
        w.flushLeaves();
    return w.result;
}

}  // namespace kernel
