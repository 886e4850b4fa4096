// The private display block and the colour-pick layer manager it embeds.
#include <cstring>
#include <utility>

#include "kernel.h"

namespace kernel {

// Zeroes the private display block, copies or moves it, and releases the targets it holds. Targets
// are freed through deleters kept in one shared TargetDeleters, which docExit and the layer
// manager both consult. The layer set has a single owner: a copied block ends up without one, and
// only a move hands it on.
TargetDeleters& targetDeleters()
{
    static TargetDeleters deleters;
    return deleters;
}

}  // namespace kernel

namespace {

// Without a registered deleter the pointer is kept, so a later call can still free the target.
template <typename T>
void release(T*& target, void (*deleter)(T*))
{
    if (target && deleter) {
        deleter(target);
        target = nullptr;
    }
}

}  // namespace

LayerManager::~LayerManager() { release(layerSet, kernel::targetDeleters().layerSet); }

LayerManager& LayerManager::operator=(const LayerManager& other)
{
    if (this != &other && layerSet != other.layerSet)
        release(layerSet, kernel::targetDeleters().layerSet);
    layerSet = nullptr;
    return *this;
}

LayerManager& LayerManager::operator=(LayerManager&& other)
{
    if (this == &other)
        return *this;
    // When both sides already name the same set, freeing it would leave the pointer taken next
    // dangling.
    if (layerSet != other.layerSet)
        release(layerSet, kernel::targetDeleters().layerSet);
    layerSet = other.layerSet;
    other.layerSet = nullptr;
    return *this;
}

YkDispPriVars::YkDispPriVars()
{
    auto* begin = reinterpret_cast<unsigned char*>(&unnamed0);
    std::memset(begin, 0, reinterpret_cast<unsigned char*>(&layerManager) - begin);
    pointSize = 0;
    xorOn = 0;
    depthTargets[0] = depthTargets[1] = nullptr;
}

YkDispPriVars& YkDispPriVars::operator=(const YkDispPriVars& o)
{
    if (this == &o) return *this;
    auto* to = reinterpret_cast<unsigned char*>(&unnamed0);
    size_t head = reinterpret_cast<unsigned char*>(&layerManager) - to;
    std::memcpy(to, &o.unnamed0, head);
    layerManager = o.layerManager;
    pointSize = o.pointSize;
    xorOn = o.xorOn;
    depthTargets[0] = o.depthTargets[0];
    depthTargets[1] = o.depthTargets[1];
    return *this;
}

// The layer set is owned: a move hands it over instead of sharing it.
YkDispPriVars& YkDispPriVars::operator=(YkDispPriVars&& o)
{
    if (this == &o)
        return *this;
    *this = o;
    // The copy above empties this layer manager but leaves the one in o intact, so its set is
    // still there to take.
    layerManager = std::move(o.layerManager);
    return *this;
}

void YkDispPriVars::appInit()
{
    auto* begin = reinterpret_cast<unsigned char*>(&unnamed0);
    // The clear stops at layerManager, so pointSize, xorOn and depthTargets are set one by one.
    std::memset(begin, 0, reinterpret_cast<unsigned char*>(&layerManager) - begin);
    pointFactor = 1.0;
    unnamedInts[2] = -1;
    pointSize = 1.0f;
    xorOn = 0;
    depthTargets[0] = depthTargets[1] = nullptr;
}

void YkDispPriVars::appExit() {}

void YkDispPriVars::docInit() {}

void YkDispPriVars::docExit()
{
    const kernel::TargetDeleters& del = kernel::targetDeleters();
    // Freed targets are nulled, so a repeated docExit skips them.
    for (auto*& t : rteBase) release(t, del.colorTarget);
    for (auto*& t : rteTool) release(t, del.colorTarget);
    release(shadowTarget, del.shadowTarget);
    for (auto*& t : depthTargets) release(t, del.depthTarget);
}
