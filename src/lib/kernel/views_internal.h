// What the view, pipeline and conversion files share.
#pragma once

#include <morvel/disp/vars.h>

namespace kernel {

constexpr int kViewCount = 12;
constexpr int kAlertViewIndex = 102;
constexpr int kAlertViewport = 103;
constexpr int kAlertMatStackFull = 113;

// True for 0 to 11; any other index logs alert 102.
bool viewIndexOk(int index);

// The visible list from the views' visible flags, in index order.
void rebuildVisibleList(DspWin& w);

// The current environment's window record and current view when both
// exist; an environment whose record could not be made has neither.
inline YkDispPubVars* viewBlock()
{
    YkDispPubVars& v = YkDispPubVars::get(nullptr);
    return v.dspWin && v.curView ? &v : nullptr;
}

}  // namespace kernel
