// The view pipeline (viewMat and the parties told of its changes) and the
// modelling-matrix stack.
#include <morvel/core.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/maths.h>
#include <morvel/disp/pipeline.h>
#include <morvel/disp/shader_matrices.h>
#include <morvel/disp/utilities.h>

#include "kernel.h"
#include "views_internal.h"

namespace {

// Shared by every environment.
int gMatDisableCount = 0;

using kernel::pub;

// The modelling matrix has a new value: the shaders' model matrix, the
// pipeline and the device follow it.
void modelChanged(YkDispPubVars& v)
{
    diShdrSetActMat();
    diViewSetPipe();
    v.devTable.setMatrix();
}

}  // namespace

void diViewSetPipe()
{
    YkDispPubVars& v = pub();
    if (!v.curView) return;
    // The frame is rigid, so its inverse is its transpose.
    const auto& f = v.curView->frame.m;
    const auto& mm = v.modelMat.m;
    const bool modelIsIdentity = v.modelMat.flag != 0;
    auto& out = v.viewMat.m;
    for (int i = 0; i < 3; ++i) {
        // Row i of the result is column i of R_F applied to M.
        for (int j = 0; j < 3; ++j) {
            if (modelIsIdentity) {
                out[i][j] = f[j][i];
            } else {
                out[i][j] = f[0][i] * mm[0][j] + f[1][i] * mm[1][j] + f[2][i] * mm[2][j];
            }
        }
        const double rt = f[0][i] * f[0][3] + f[1][i] * f[1][3] + f[2][i] * f[2][3];
        const double rm = modelIsIdentity ? 0.0 : f[0][i] * mm[0][3] + f[1][i] * mm[1][3] + f[2][i] * mm[2][3];
        out[i][3] = rm - rt;
    }
    diDispSkipOffScreenSetup();
    diShdrSetMat_ModelView();
    diShdrSetMat_ProjModelView();
}

int DspSetVu()
{
    YkDispPubVars& v = pub();
    diViewSetPipe();
    v.devTable.setPipe();
    if (v.eventTable.viewChanged && v.curDevice == 0) v.eventTable.viewChanged();
    return 0;
}

int DspSetMat()
{
    diViewSetPipe();
    pub().devTable.setMatrix();
    return 0;
}

void diInitMatStk()
{
    YkDispPubVars& v = pub();
    v.modelMat = TgIdentMat;
    modelChanged(v);
}

int diMatPush(const _Dmatrix3* m)
{
    if (!m) return 1;
    if (gMatDisableCount != 0) return 0;
    YkDispPubVars& v = pub();
    if (v.matDepth >= kDispMatStackDepth) {
        TqErrLogNum(TqDispErrID(), kernel::kAlertMatStackFull, "", 0);
        return 1;
    }
    v.matStack[v.matDepth++] = v.modelMat;
    v.devTable.pushMatrix();
    const _Dmatrix3 previous = v.modelMat;
    diMultMat(&previous, m, &v.modelMat);
    modelChanged(v);
    return 0;
}

int diMatPop()
{
    YkDispPubVars& v = pub();
    if (gMatDisableCount != 0 || v.matDepth < 1) return 0;
    v.modelMat = v.matStack[--v.matDepth];
    // The shaders' model matrix would otherwise keep the popped value.
    diShdrSetActMat();
    diViewSetPipe();
    v.devTable.popMatrix();
    return 0;
}

int diMatSetAct(const _Dmatrix3* m)
{
    if (!m) return 1;
    if (gMatDisableCount != 0) return 0;
    YkDispPubVars& v = pub();
    v.matDepth = 0;
    v.modelMat = TgIdentMat;
    v.devTable.matrixChanged();
    return diMatPush(m);
}

void diMatZero()
{
    if (gMatDisableCount != 0) return;
    YkDispPubVars& v = pub();
    v.matDepth = 0;
    v.modelMat = TgIdentMat;
    v.devTable.matrixChanged();
    modelChanged(v);
}

int diMatSave(int* count, _Dmatrix3** buffer)
{
    if (!count || !buffer) return 1;
    YkDispPubVars& v = pub();
    *count = v.matDepth + 1;
    *buffer = nullptr;
    void* block = nullptr;
    if (TqMemAlloc(sizeof(_Dmatrix3) * size_t(*count), &block) != 0 || !block) return 1;
    auto* records = static_cast<_Dmatrix3*>(block);
    for (int i = 0; i < v.matDepth; ++i) records[i] = v.matStack[i];
    records[v.matDepth] = v.modelMat;
    *buffer = records;
    if (v.matDepth == 0 || gMatDisableCount != 0) return 0;
    v.matDepth = 0;
    v.modelMat = TgIdentMat;
    v.devTable.matrixChanged();
    modelChanged(v);
    return 0;
}

int diMatRestore(int count, const _Dmatrix3* buffer)
{
    if (count > 0 && !buffer) return 1;
    YkDispPubVars& v = pub();
    diMatZero();
    for (int j = 0; j + 1 < count; ++j) {
        v.modelMat = buffer[j];
        diMatPush(&buffer[j + 1]);
    }
    if (count >= 1) {
        v.modelMat = buffer[count - 1];
        // The last push left its product in viewMat, the device and the
        // shaders; the restored matrix replaces it everywhere.
        modelChanged(v);
    }
    return 0;
}

void diMatDisable() { ++gMatDisableCount; }
void diMatEnable() { --gMatDisableCount; }
