// What the view, pipeline and conversion files share.
#pragma once

#include <cmath>
#include <initializer_list>

#include <morvel/disp/vars.h>

namespace kernel {

constexpr int kViewCount = 12;
constexpr int kAlertViewIndex = 102;
constexpr int kAlertViewport = 103;
constexpr int kAlertMatStackFull = 113;
constexpr int kAlertEye = 105;
constexpr int kAlertFront = 106;
constexpr int kAlertBack = 107;
constexpr int kAlertNotFinite = 204;

// True for 0 to 11; any other index logs alert 102.
bool viewIndexOk(int index);

// Whether none of the values is NaN; else logs the alert and answers
// false. For sizes that are clamped: an infinity clamps to the range, NaN
// would pass every clamp and spread.
bool numbersOk(std::initializer_list<double> values, int alert);
// Whether every value is finite; else logs the alert and answers false.
// For positions and frames, which nothing clamps.
bool finiteOk(std::initializer_list<double> values, int alert = kAlertNotFinite);
bool finiteOk(const _Dmatrix3& frame, int alert = kAlertNotFinite);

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
