// Conversions between object, world, view, view-plane, device and
// normalised window coordinates.
#include <cmath>
#include <algorithm>
#include <climits>

#include <morvel/disp/conversions.h>
#include <morvel/disp/views.h>

#include "kernel.h"
#include "segment_test.h"
#include "views_internal.h"

namespace {

constexpr double kMinEyeDistance = 1e-12;

using kernel::pub;

// Truncation toward zero of a value that may lie far outside the int range
// (a point near the eye plane of a perspective view).
int32_t toDeviceInt(double x)
{
    if (std::isnan(x)) return 0;
    if (x >= double(INT32_MAX)) return INT32_MAX;
    if (x <= double(INT32_MIN)) return INT32_MIN;
    return int32_t(x);
}

// The perspective factor of a view point; 1 for an orthographic view.
double perspective(const DspView& view, double z)
{
    if (!view.perspective) return 1.0;
    return view.eye / std::max(view.eye - z, kMinEyeDistance);
}

void apply(const double m[3][4], const double p[3], double out[3])
{
    for (int i = 0; i < 3; ++i) out[i] = m[i][0] * p[0] + m[i][1] * p[1] + m[i][2] * p[2] + m[i][3];
}

// R^T (p - t): the rigid inverse.
void applyInverse(const double m[3][4], const double p[3], double out[3])
{
    const double d[3] = {p[0] - m[0][3], p[1] - m[1][3], p[2] - m[2][3]};
    for (int i = 0; i < 3; ++i) out[i] = m[0][i] * d[0] + m[1][i] * d[1] + m[2][i] * d[2];
}

void planeOf(const DspView& view, double dx, double dy, double out[3])
{
    out[0] = (dx - view.centreX) / view.xScale;
    out[1] = (view.centreY - dy) / view.yScale;
    out[2] = 0;
}

void worldOf(const DspView& view, double dx, double dy, double out[3])
{
    double plane[3];
    planeOf(view, dx, dy, plane);
    apply(view.frame.m, plane, out);
}

void objectOf(const YkDispPubVars& v, double dx, double dy, double out[3])
{
    double world[3];
    worldOf(*v.curView, dx, dy, world);
    applyInverse(v.modelMat.m, world, out);
}

template <typename T>
void store(const double in[3], T out[3])
{
    out[0] = T(in[0]), out[1] = T(in[1]), out[2] = T(in[2]);
}

void load(const float in[3], double out[3]) { out[0] = in[0], out[1] = in[1], out[2] = in[2]; }

using Transform = void (*)(const double m[3][4], const double p[3], double out[3]);

// A point of either precision through a frame (or its inverse) in place,
// computed in double.
template <typename T>
int transformInPlace(Transform transform, const _Dmatrix3* frame, T p[3])
{
    const double in[3] = {double(p[0]), double(p[1]), double(p[2])};
    double out[3];
    transform(frame->m, in, out);
    store(out, p);
    return 0;
}

void planeOfDevice(double dx, double dy, double out[3]) { planeOf(*pub().curView, dx, dy, out); }
void worldOfDevice(double dx, double dy, double out[3]) { worldOf(*pub().curView, dx, dy, out); }
void objectOfDevice(double dx, double dy, double out[3]) { objectOf(pub(), dx, dy, out); }

// A device point, whole or float pixels, through one of the inverse
// conversions into a float result.
template <typename D>
int fromDevice(void (*convert)(double dx, double dy, double out[3]), const D device[2],
               float out[3])
{
    double p[3];
    convert(device[0], device[1], p);
    store(p, out);
    return 0;
}

// Scales a view point's x and y by the current view's perspective factor,
// which goes to perspScale; an orthographic view leaves both alone.
void perspectiveXY(YkDispPubVars& v, double view[3])
{
    const DspView& cv = *v.curView;
    if (cv.perspective) {
        const double f = perspective(cv, view[2]);
        v.perspScale = float(f);
        view[0] *= f, view[1] *= f;
    }
}

// Object point to perspective-scaled view coordinates through modelMat
// (unless its flag says identity) and the current view's frame.
void objectToView(YkDispPubVars& v, const float object[3], double view[3])
{
    double o[3], w[3];
    load(object, o);
    if (v.modelMat.flag)
        w[0] = o[0], w[1] = o[1], w[2] = o[2];
    else
        apply(v.modelMat.m, o, w);
    applyInverse(v.curView->frame.m, w, view);
    perspectiveXY(v, view);
}

// Object point to device x, y and view depth through modelMat and the
// frame; the perspective factor goes to perspScale.
void objectToDevice3(YkDispPubVars& v, const float object[3], double out[3])
{
    double view[3];
    objectToView(v, object, view);
    const DspView& cv = *v.curView;
    out[0] = cv.xScale * view[0] + cv.centreX;
    out[1] = cv.centreY - cv.yScale * view[1];
    out[2] = view[2] * cv.xScale;
}

void worldToDevice(YkDispPubVars& v, const float world[3], double out[3])
{
    const uint8_t flag = v.modelMat.flag;
    v.modelMat.flag = 1;
    objectToDevice3(v, world, out);
    v.modelMat.flag = flag;
}

// Runs a conversion through the view at index, then makes the active view
// current again.
template <typename F>
int throughView(int index, F convert)
{
    YkDispPubVars* v = kernel::viewBlock();
    if (!v || !kernel::viewIndexOk(index)) return 1;
    const int previous = v->dspWin->active;
    if (index != previous) diSetVu(index);
    const int result = convert();
    if (index != previous) diSetVu(previous);
    return result;
}

}  // namespace

int diDevToPln(const int device[2], float plane[3])
{
    return fromDevice(planeOfDevice, device, plane);
}

int diDevToPlnDP(const int device[2], double plane[3])
{
    planeOf(*pub().curView, device[0], device[1], plane);
    return 0;
}

int diRdevToPln(const float device[2], float plane[3])
{
    return fromDevice(planeOfDevice, device, plane);
}

int diPlnToDev(const float plane[2], int device[2])
{
    const DspView& view = *pub().curView;
    device[0] = toDeviceInt(view.xScale * double(plane[0]) + view.centreX);
    device[1] = toDeviceInt(view.centreY - view.yScale * double(plane[1]));
    return 0;
}

int diDevToWld(const int device[2], float world[3])
{
    return fromDevice(worldOfDevice, device, world);
}

int diRdevToWld(const float device[2], float world[3])
{
    return fromDevice(worldOfDevice, device, world);
}

int diDevToObj(const int device[2], float object[3])
{
    return fromDevice(objectOfDevice, device, object);
}

int diDevToObjDP(const int device[2], double object[3])
{
    objectOf(pub(), device[0], device[1], object);
    return 0;
}

int diRdevToObj(const float device[2], float object[3])
{
    return fromDevice(objectOfDevice, device, object);
}

int diWldToLoc(const _Dmatrix3* frame, float p[3]) { return transformInPlace(applyInverse, frame, p); }

int diWldToLocDP(const _Dmatrix3* frame, double p[3])
{
    return transformInPlace(applyInverse, frame, p);
}

int diLocToWld(const _Dmatrix3* frame, float p[3]) { return transformInPlace(apply, frame, p); }

int diLocToWldDP(const _Dmatrix3* frame, double p[3])
{
    return transformInPlace(apply, frame, p);
}

int diObjToWld(float p[3]) { return diLocToWld(&pub().modelMat, p); }

int diObjToDev(const float object[3], float device[2])
{
    const kernel::DeviceProjection project(pub());
    project(object, device);
    return 0;
}

int diObjToDev3(const float object[3], float device[3])
{
    double d[3];
    objectToDevice3(pub(), object, d);
    store(d, device);
    return 0;
}

int diWldToDev(const float world[3], int device[2])
{
    double d[3];
    worldToDevice(pub(), world, d);
    device[0] = toDeviceInt(d[0]);
    device[1] = toDeviceInt(d[1]);
    return 0;
}

int diWldToRdev(const float world[3], float device[2])
{
    double d[3];
    worldToDevice(pub(), world, d);
    device[0] = float(d[0]);
    device[1] = float(d[1]);
    return 0;
}

int diObjToScr(const float object[3], float out[3])
{
    double view[3];
    objectToView(pub(), object, view);
    store(view, out);
    return 0;
}

int diObjToScr2(const float object[3], float out[3])
{
    const YkDispPubVars& v = pub();
    const DspView& cv = *v.curView;
    double o[3], view[3];
    load(object, o);
    apply(v.viewMat.m, o, view);
    const double f = perspective(cv, view[2]);
    view[0] *= f, view[1] *= f, view[2] *= f;
    out[0] = float(cv.xScale * view[0] + cv.centreX - cv.devLeft);
    out[1] = float(cv.yScale * view[1] + cv.centreY - cv.devTop);
    out[2] = float(-2 * view[2] / (double(cv.front) - cv.back));
    return 0;
}

int diDevToNrm(const float device[2], float normalised[2])
{
    const DspWin& w = *pub().dspWin;
    normalised[0] = float(device[0] / double(w.width - 1));
    normalised[1] = float(device[1] / double(w.height - 1));
    return 0;
}

int diLimDevToNrm(const float rect[4], float normalised[4])
{
    const DspWin& w = *pub().dspWin;
    normalised[0] = float(rect[0] / double(w.width - 1));
    normalised[1] = float(rect[1] / double(w.width - 1));
    normalised[2] = float(rect[2] / double(w.height - 1));
    normalised[3] = float(rect[3] / double(w.height - 1));
    return 0;
}

int diObjToDevVuId(int index, const float object[3], float device[2])
{
    return throughView(index, [&] { return diObjToDev(object, device); });
}

int diObjToDev3VuId(int index, const float object[3], float device[3])
{
    return throughView(index, [&] { return diObjToDev3(object, device); });
}

int diDevToWldVuId(int index, const int device[2], float world[3])
{
    return throughView(index, [&] { return diDevToWld(device, world); });
}
