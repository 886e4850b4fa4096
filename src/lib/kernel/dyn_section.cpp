// Construction of the dynamic section's state; its behaviour lives with the
// section code.
#include <morvel/core.h>

#include "kernel.h"

namespace {

constexpr int kMsgFirstBoxPlane = 20;

DynSectionPlane startPlane()
{
    DynSectionPlane p{};
    p.matrix = TgIdentMat;
    p.color = TgColorEnv.palette[14];
    return p;
}

}  // namespace

DynSectionState::DynSectionState()
{
    worldMatrix = TgIdentMat;
    for (int i = 0; i < 6; ++i) {
        planes[i] = startPlane();
        // The catalogue is loaded by the start-up; a section made before it
        // has unnamed planes.
        const char* text = TqMsg(TqDispMsgID(), kMsgFirstBoxPlane + i);
        if (text) planes[i].name = text;
    }
    basePlaneRec = startPlane();
    basePlaneRec.matrix.flag = 0;
    for (int i = 0; i < 3; ++i) {
        planes2[i] = startPlane();
        basePlanes2[i] = startPlane();
    }
}

DynSection::DynSection() : d(new DynSectionState) {}

DynSection::~DynSection() { delete d; }
