// Transform uniforms of the program in use, built from the current
// environment's modelling matrix, viewMat and current view.
#include <algorithm>

#include <morvel/core.h>
#include <morvel/disp/glsl.h>
#include <morvel/disp/level.h>
#include <morvel/disp/shader.h>
#include <morvel/disp/shader_matrices.h>
#include <morvel/disp/vars.h>

namespace {

constexpr int kShaderLevel = 20;

HbDi::GLSLProgram* activeProgram()
{
    if (TgDisplayLevel < kShaderLevel || TgDspShdrActiveId == 0) return nullptr;
    return DspShdrActive;
}

// H(M), column after column; the flag is not consulted.
void homogeneous(const _Dmatrix3& m, double out[16])
{
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 3; ++r) out[4 * c + r] = m.m[r][c];
        out[4 * c + 3] = c == 3 ? 1.0 : 0.0;
    }
}

void eyeShift(const DspView& view, double h[16]) { h[14] -= view.eye; }

// The projection of the current view, column after column.
void projection(const YkDispPubVars& v, double p[16])
{
    const DspView& view = *v.curView;
    const float aspect = v.dspWin ? v.dspWin->pixelAspect : 1.0f;
    const float r = view.devHeight / (aspect * view.devWidth);
    const double e = view.extent;
    const double hw = r > 1 ? e / 2 : e / (2 * r);
    const double hh = r > 1 ? e * r / 2 : e / 2;
    std::fill(p, p + 16, 0.0);
    if (!view.perspective) {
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
    for (int i = 0; i < 16; ++i) f[i] = float(m[i]);
    program->setUniform(name, f);
}

}  // namespace

void diShdrSetActMat()
{
    HbDi::GLSLProgram* program = activeProgram();
    if (!program) return;
    double h[16];
    homogeneous(YkDispPubVars::get(nullptr).modelMat, h);
    upload(program, "ykuModelMat", h);
}

void diShdrSetMat_ModelView()
{
    HbDi::GLSLProgram* program = activeProgram();
    const YkDispPubVars& v = YkDispPubVars::get(nullptr);
    if (!program || !v.curView) return;
    double h[16];
    homogeneous(v.viewMat, h);
    eyeShift(*v.curView, h);
    upload(program, "ykuModelViewMat", h);
}

void diShdrSetMat_ProjModelView()
{
    HbDi::GLSLProgram* program = activeProgram();
    const YkDispPubVars& v = YkDispPubVars::get(nullptr);
    if (!program || !v.curView) return;
    double h[16], p[16], ph[16];
    homogeneous(v.viewMat, h);
    eyeShift(*v.curView, h);
    projection(v, p);
    // On column-major arrays H^T P^T = (P H)^T, which is P H column-major.
    if (TqMatMult(h, 4, 4, p, 4, 4, ph) != 0) return;
    upload(program, "ykuProjModelViewMat", ph);
}
