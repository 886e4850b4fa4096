// The pick region's tests of device segments and the projection of object
// points, in the forms that a primitive's loop keeps across its points: the
// region, the fence switch and the view are read once, not once a point.
#pragma once

#include <algorithm>

#include <morvel/disp/pick.h>
#include <morvel/disp/vars.h>

namespace kernel {

// True while a fence polygon is logged (the tests then judge against it).
bool pickFenceActive();

// What diTestLine answers for the segment p0 p1 against the rectangle
// x0 .. x1, y0 .. y1 (doubles), without the fence polygon.
inline int rectSegmentTest(double ax0, double ax1, double ay0, double ay1, const float p0[2], const float p1[2])
{
    const double x0 = p0[0], y0 = p0[1], x1 = p1[0], y1 = p1[1];
    const auto outcode = [&](double x, double y) {
        return (x < ax0 ? 1 : (x > ax1 ? 2 : 0)) | (y < ay0 ? 4 : (y > ay1 ? 8 : 0));
    };
    const int c0 = outcode(x0, y0), c1 = outcode(x1, y1);
    if (c0 & c1) return DI_TEST_APART;
    if (c0 == 0 && c1 == 0) return DI_TEST_INSIDE;
    if (c0 == 0 || c1 == 0) return DI_TEST_CROSSING;
    const double dx = x1 - x0, dy = y1 - y0;
    // A nearly flat or upright segment between two outer regions without a
    // common side passes through the area.
    if ((dy > -0.5 && dy < 0.5) || (dx > -0.5 && dx < 0.5)) return DI_TEST_CROSSING;
    const int c = c0 | c1;
    const auto yAt = [&](double x) { return y0 + (x - x0) * dy / dx; };
    const auto xAt = [&](double y) { return x0 + (y - y0) * dx / dy; };
    const auto inY = [&](double y) { return y >= ay0 && y <= ay1; };
    const auto inX = [&](double x) { return x >= ax0 && x <= ax1; };
    if ((c & 2) && inY(yAt(ax1))) return DI_TEST_CROSSING;
    if ((c & 1) && inY(yAt(ax0))) return DI_TEST_CROSSING;
    if ((c & 8) && inX(xAt(ay1))) return DI_TEST_CROSSING;
    if ((c & 4) && inX(xAt(ay0))) return DI_TEST_CROSSING;
    return DI_TEST_APART;
}

// diTestLine with the pick area and the fence switch taken when made: valid
// while neither changes, that is for one primitive.
class SegmentTest {
public:
    explicit SegmentTest(const YkDispPubVars& v)
        : fence_(pickFenceActive()), x0_(v.pickArea[0]), x1_(v.pickArea[1]), y0_(v.pickArea[2]),
          y1_(v.pickArea[3])
    {
    }
    int operator()(const float p0[2], const float p1[2]) const
    {
        return fence_ ? diTestLine(p0, p1) : rectSegmentTest(x0_, x1_, y0_, y1_, p0, p1);
    }

private:
    bool fence_;
    double x0_, x1_, y0_, y1_;
};

// diObjToDev with the public block's view matrix and view taken when made;
// the perspective factor of the last point goes to perspScale as there. The
// values are copied, in types that the callers' float stores cannot alias.
class DeviceProjection {
public:
    explicit DeviceProjection(YkDispPubVars& v)
        : perspScale_(v.perspScale), perspective_(v.curView->perspective != 0), eye_(v.curView->eye),
          xScale_(v.curView->xScale), yScale_(v.curView->yScale), centreX_(v.curView->centreX),
          centreY_(v.curView->centreY)
    {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                m_[r][c] = v.viewMat.m[r][c];
    }
    void operator()(const float object[3], float device[2]) const
    {
        project(object, device);
    }

    // The points leaves[i].point (stride floats each) into count device
    // points, as count calls of the operator would, with the values kept at
    // hand in a copy.
    template <class Leaf>
    void run(const float* points, size_t stride, const Leaf* leaves, int count, float* device) const
    {
        const DeviceProjection local = *this;
        for (int i = 0; i < count; ++i)
            local.project(points + stride * size_t(leaves[i].point), device + 2 * i);
    }

private:
    void project(const float object[3], float device[2]) const
    {
        const double o[3] = {object[0], object[1], object[2]};
        double x = m_[0][0] * o[0] + m_[0][1] * o[1] + m_[0][2] * o[2] + m_[0][3];
        double y = m_[1][0] * o[0] + m_[1][1] * o[1] + m_[1][2] * o[2] + m_[1][3];
        if (perspective_) {
            const double z = m_[2][0] * o[0] + m_[2][1] * o[1] + m_[2][2] * o[2] + m_[2][3];
            const double f = eye_ / std::max(eye_ - z, kMinEyeDistance);
            perspScale_ = float(f);
            x *= f, y *= f;
        }
        device[0] = float(xScale_ * x + centreX_);
        device[1] = float(centreY_ - yScale_ * y);
    }

public:
    static constexpr double kMinEyeDistance = 1e-12;

private:
    float& perspScale_;
    double m_[3][4];
    bool perspective_;
    double eye_, xScale_, yScale_, centreX_, centreY_;
};

}  // namespace kernel
