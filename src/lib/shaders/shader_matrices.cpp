// Transform uniforms of the program in use, built from the current
// environment's modelling matrix, viewMat and current view.
#include <morvel/disp/shader_matrices.h>

#include <algorithm>
#include <morvel/core.h>
#include <morvel/disp/glsl.h>
#include <morvel/disp/level.h>
#include <morvel/disp/maths.h>
#include <morvel/disp/shader.h>
#include <morvel/disp/vars.h>

#include "entity_internal.h"
#include "kernel/kernel.h"

namespace {

using HbDi::activeProgram;
using kernel::pub;

// H(M), column after column; the flag is not consulted.
void homogeneous(const _Dmatrix3& m, double out[16])
{
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 3; ++r)
            out[4 * c + r] = m.m[r][c];
        out[4 * c + 3] = c == 3 ? 1.0 : 0.0;
    }
}

// Moves the eye, which sits at the eye distance along the view's z, to the
// origin.
void eyeShift(const DspView& view, double h[16])
{
    h[14] -= view.eye;
}

// V^-1 M for the view frame V taken as a rigid motion.
_Dmatrix3 viewInverseTimes(const DspView& view, const _Dmatrix3& m)
{
    const _Dmatrix3& f = view.frame;
    _Dmatrix3 out{};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            double sum = 0;
            for (int k = 0; k < 3; ++k)
                sum += f.m[k][r] * m.m[k][c];
            out.m[r][c] = sum;
        }
        double t = 0;
        for (int k = 0; k < 3; ++k)
            t += f.m[k][r] * (m.m[k][3] - f.m[k][3]);
        out.m[r][3] = t;
    }
    return out;
}

// The projection of the current view, column after column.
void projection(const YkDispPubVars& v, double p[16])
{
    const DspView& view = *v.curView;
    const float aspect = v.dspWin ? v.dspWin->pixelAspect : 1.0f;
    const float r = view.devHeight / (aspect * view.devWidth);
    const double e = view.extent;
    // The extent spans the shorter side of the viewport.
    const double hw = r > 1 ? e / 2 : e / (2 * r);
    const double hh = r > 1 ? e * r / 2 : e / 2;
    std::fill(p, p + 16, 0.0);
    if (!view.perspective && !view.clipOn) {
        // The fixed-function device shows such a view unshifted with a depth
        // range of -1e6 to 1e6 and no front or back plane. Faces drawn here
        // and the wires it draws over them must meet in depth, so the same
        // mapping applies, with the eye shift of the model-view undone.
        constexpr double kDepthRange = 1e6;
        p[0] = 1 / hw;
        p[5] = 1 / hh;
        p[10] = -1 / kDepthRange;
        p[14] = p[10] * view.eye;
        p[15] = 1;
    } else if (!view.perspective) {
        const float n = view.eye + view.front, f = view.eye + view.back;
        p[0] = 1 / hw;
        p[5] = 1 / hh;
        p[10] = -2 / (double(n) - f);
        p[14] = -(double(n) + f) / (double(n) - f);
        p[15] = 1;
    } else {
        const float n = view.eye - view.front, f = view.eye - view.back;
        p[0] = 2 * n / hw;
        p[5] = 2 * n / hh;
        p[10] = -(double(f) + n) / (double(f) - n);
        p[11] = -1;
        p[14] = -2.0 * f * n / (double(f) - n);
    }
}

void upload(HbDi::GLSLProgram* program, const char* name, const double m[16])
{
    float f[16];
    for (int i = 0; i < 16; ++i)
        f[i] = static_cast<float>(m[i]);
    program->setUniform(name, f);
}

// P H(m) with the eye shift; false when the product cannot be formed.
bool projModelView(const YkDispPubVars& v, const _Dmatrix3& m, double out[16])
{
    double h[16], p[16];
    homogeneous(m, h);
    eyeShift(*v.curView, h);
    projection(v, p);
    // On column-major arrays H^T P^T = (P H)^T, which is P H column-major.
    return TqMatMult(h, 4, 4, p, 4, 4, out) == 0;
}

void setModelView(const _Dmatrix3& m, bool shift)
{
    HbDi::GLSLProgram* program = activeProgram();
    const YkDispPubVars& v = pub();
    if (!program || (shift && !v.curView))
        return;
    double h[16];
    homogeneous(m, h);
    if (shift)
        eyeShift(*v.curView, h);
    upload(program, "ykuModelViewMat", h);
}

void setProjModelView(const _Dmatrix3& m)
{
    HbDi::GLSLProgram* program = activeProgram();
    const YkDispPubVars& v = pub();
    if (!program || !v.curView)
        return;
    double ph[16];
    if (projModelView(v, m, ph))
        upload(program, "ykuProjModelViewMat", ph);
}

void setModel(const _Dmatrix3& m)
{
    if (HbDi::GLSLProgram* program = activeProgram()) {
        double h[16];
        homogeneous(m, h);
        upload(program, "ykuModelMat", h);
    }
}

}  // namespace

void diShdrSetMat_Model(const _Dmatrix3& matrix)
{
    setModel(matrix);
}

void diShdrSetActMat()
{
    setModel(pub().modelMat);
}

void diShdrSetMat_ModelScreen(const _Dmatrix3& matrix)
{
    const YkDispPubVars& v = pub();
    if (!activeProgram() || !v.curView)
        return;
    const double w = v.curView->devWidth, h = v.curView->devHeight;
    // Both factors unflagged so that diMultMat really forms the products.
    _Dmatrix3 shift{}, scale{}, screen{}, product{};
    shift.m[0][0] = shift.m[1][1] = shift.m[2][2] = 1;
    shift.m[0][3] = shift.m[1][3] = -1;
    scale.m[0][0] = 2 / w;
    scale.m[1][1] = 2 / h;
    scale.m[2][2] = 1;
    diMultMat(&shift, &scale, &screen);
    screen.flag = 0;
    diMultMat(&screen, &matrix, &product);
    setModel(product);
}

void diShdrSetMat_ModelView()
{
    setModelView(pub().viewMat, true);
}

void diShdrSetMat_ModelView(const _Dmatrix3& matrix)
{
    setModelView(matrix, true);
}

void diShdrSetMat_ModelView2()
{
    setModelView(pub().viewMat, false);
}

void diShdrSetMat_Model2ModelView(const _Dmatrix3& matrix)
{
    const YkDispPubVars& v = pub();
    if (!activeProgram() || !v.curView)
        return;
    setModelView(viewInverseTimes(*v.curView, matrix), false);
}

void diShdrSetMat_ProjModelView()
{
    setProjModelView(pub().viewMat);
}

void diShdrSetMat_ProjModelView(const _Dmatrix3& matrix)
{
    const YkDispPubVars& v = pub();
    if (!activeProgram() || !v.curView)
        return;
    setProjModelView(viewInverseTimes(*v.curView, matrix));
}

void diShdrMat_ProjModelView(float out[16])
{
    const YkDispPubVars& v = pub();
    if (!out || !activeProgram() || !v.curView)
        return;
    double ph[16];
    if (!projModelView(v, v.viewMat, ph))
        return;
    for (int i = 0; i < 16; ++i)
        out[i] = static_cast<float>(ph[i]);
}

void diShdrSetUniform(const char* name, const _Dmatrix3& matrix)
{
    HbDi::GLSLProgram* program = activeProgram();
    if (!program || !name)
        return;
    double h[16];
    homogeneous(matrix, h);
    upload(program, name, h);
}

void diShdrMat(const float* m, const char* name)
{
    HbDi::GLSLProgram* program = activeProgram();
    if (program && m && name)
        program->setUniform(name, m);
}

void diShdrSetMat(const _Dmatrix3& matrix, int mode)
{
    switch (mode) {
    case 0: diShdrSetMat_Model2ModelView(matrix); break;
    case 1: {
        _Dmatrix3 product{};
        diMultMat(&pub().modelMat, &matrix, &product);
        diShdrSetMat_ProjModelView(product);
        break;
    }
    case 2: diShdrSetMat_ModelScreen(matrix); break;
    default: break;
    }
}
