// The screen device's arcs and circles: tessellated here with the view's
// step angle and drawn as line strips, circles as the unit circle under the
// frame scaled by the radius, filled ones through the host's triangulation.
// Curves too large for GL's single-precision vertices go to the
// double-precision tessellation.
#include <morvel/disp/screen.h>

#include <morvel/core.h>
#include <morvel/disp/pick.h>
#include <morvel/disp/conversions.h>
#include <morvel/disp/geometry.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/maths.h>
#include <morvel/disp/pipeline.h>
#include <morvel/gl.h>

#include <epoxy/gl.h>

#include <cmath>
#include <vector>

#include "gl/screen_internal.h"
#include "prim/arc_tess.h"

namespace {

constexpr double kTwoPi = 6.283185307178586;
constexpr double kRadToDeg = 180.0 / 3.14159265358979323846;
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
// Beyond this a float vertex loses the curve's shape.
constexpr double kLimit = 1e6;
// Below this step a small circle is worth a box test first.
constexpr double kBoxTestStep = 10.0;

bool tooLarge(const _Dmatrix3& frame, double r)
{
    return r > kLimit || std::fabs(frame.m[0][3]) > kLimit || std::fabs(frame.m[1][3]) > kLimit ||
           std::fabs(frame.m[2][3]) > kLimit;
}

// The flat frame at (x, y, 0) of the 2D entries: the identity numbers with
// the flag cleared, so that the translation is applied.
_Dmatrix3 flatFrame(const double* centre)
{
    _Dmatrix3 f = TgIdentMat;
    f.flag = 0;
    f.m[0][3] = centre[0];
    f.m[1][3] = centre[1];
    f.m[2][3] = 0.0;
    return f;
}

void arcVertex(const _Dmatrix3& frame, double r, double c, double s)
{
    double p[3] = {r * c, r * s, 0.0};
    diLocToWldDP(&frame, p);
    glVertex3dv(p);
}

// Reduced to [0, 360) degrees.
double degrees0To360(double a)
{
    // fmod is exact: a huge angle still lands within one turn.
    double d = std::fmod(a, kTwoPi) * kRadToDeg;
    return d < 0 ? d + 360.0 : d;
}

void arcPoints(const _Dmatrix3& frame, double r, double a0, double a1, double s)
{
    arcVertex(frame, r, std::cos(a0), std::sin(a0));
    const double d0 = degrees0To360(a0);
    const double d1 = degrees0To360(a1);
    const bool passesZero = d0 > d1;
    if (s < 1.0) {
        const double cs = std::cos(s * kDegToRad), sn = std::sin(s * kDegToRad);
        double c = std::cos(a0), si = std::sin(a0);
        auto next = [&] {
            const double nc = c * cs - si * sn;
            si = si * cs + c * sn;
            c = nc;
            arcVertex(frame, r, c, si);
        };
        double d = d0 + s;
        if (passesZero) {
            for (; d <= 360.0; d += s)
                next();
            d -= 360.0;
        }
        for (; d <= d1; d += s)
            next();
    } else {
        // Whole degrees from the tables: the inner vertices lie on whole
        // degrees, not on a0 + i s.
        const int step = int(s);
        int k = int(d0 + s);
        if (passesZero) {
            for (; k < 361; k += step)
                arcVertex(frame, r, Cos[k], Sin[k]);
            k -= 360;
        }
        for (const int end = int(d1); k <= end; k += step)
            arcVertex(frame, r, Cos[k], Sin[k]);
    }
    arcVertex(frame, r, std::cos(a1), std::sin(a1));
}

void unitCirclePoints(double s)
{
    if (s >= 1.0) {
        const int step = int(s);
        for (int k = 0; k < 360; k += step)
            glVertex3f(float(Cos[k]), float(Sin[k]), 0.0f);
    } else {
        glVertex3f(1.0f, 0.0f, 0.0f);
        const double cs = std::cos(s * kDegToRad), sn = std::sin(s * kDegToRad);
        double c = 1.0, si = 0.0;
        for (double d = s; d < 360.0; d += s) {
            const double nc = c * cs - si * sn;
            si = si * cs + c * sn;
            c = nc;
            glVertex3f(float(c), float(si), 0.0f);
        }
    }
    glVertex3f(1.0f, 0.0f, 0.0f);
}

// A step that is no positive number would never end the loops.
bool stepUsable(double s) { return s > 0 && std::isfinite(s); }

int screenCircle(uint8_t filled, const _Dmatrix3& frame, double r)
{
    if (tooLarge(frame, r))
        return doCircle3Tess(filled, &frame, r);
    double s = 0;
    if (diCalcArcDiv(r, &s) != 0 || !stepUsable(s))
        return 1;
    if (s < kBoxTestStep) {
        const float o[3] = {float(frame.m[0][3]), float(frame.m[1][3]), float(frame.m[2][3])};
        const float lo[3] = {float(o[0] - r), float(o[1] - r), float(o[2] - r)};
        const float hi[3] = {float(o[0] + r), float(o[1] + r), float(o[2] + r)};
        if (diBoxCheck(lo, hi) == 1)
            return 0;
    }
    const int capacity = 10 + int(360.0 / s);
    void* block = nullptr;
    if (TqMemAlloc(size_t(capacity) * 2 * sizeof(float), &block) != 0 || !block)
        return 1;
    float* unit = static_cast<float*>(block);
    int count = 0;
    const double origin[2] = {0.0, 0.0};
    if (diCir2DivPnts(origin, 1.0, s, &count, unit) != 0) {
        TqMemFree(&block);
        return 0;
    }
    _Dmatrix3 scaled = frame;
    diScaleMat(&scaled, r);
    const int pushed = diMatPush(&scaled);
    if (pushed != 0) {
        TqMemFree(&block);
        return pushed;
    }
    if (!filled) {
        glBegin(GL_LINE_STRIP);
        unitCirclePoints(s);
        glEnd();
    } else {
        const int previous = YkGLCullFace(0);
        std::vector<double> list(size_t(count) * 3);
        for (int i = 0; i < count; ++i) {
            float p[3] = {unit[2 * i], unit[2 * i + 1], 0.0f};
            diXformPt3(&frame, p);
            list[3 * i] = p[0];
            list[3 * i + 1] = p[1];
            list[3 * i + 2] = p[2];
        }
        screen::drawTriangulated(list.data(), count,
                                 [&](int k) { glVertex3f(unit[2 * k], unit[2 * k + 1], 0.0f); });
        YkGLCullFace(previous);
    }
    diMatPop();
    TqMemFree(&block);
    return 0;
}

int screenArc(const _Dmatrix3& frame, double r, double a0, double a1)
{
    if (a1 - a0 >= kTwoPi) {
        screenCircle(0, frame, r);
        return 0;
    }
    // The table lookups need angles that are numbers.
    if (!std::isfinite(a0) || !std::isfinite(a1))
        return 1;
    if (tooLarge(frame, r))
        return doArc3Tess(&frame, r, a0, a1);
    double s = 0;
    if (diCalcArcDiv(r, &s) != 0 || !stepUsable(s))
        return 1;
    glBegin(GL_LINE_STRIP);
    arcPoints(frame, r, a0, a1, s);
    glEnd();
    return 0;
}

}  // namespace

int screenCircle2(int, uint8_t filled, const double* centre, double radius)
{
    if (!centre)
        return 0;
    return screenCircle(filled, flatFrame(centre), radius);
}

int screenCircle3(int, uint8_t filled, const _Dmatrix3* frame, double radius)
{
    if (!frame)
        return 0;
    return screenCircle(filled, *frame, radius);
}

int screenArc2(int, const double* centre, double radius, double start, double end)
{
    if (!centre)
        return 0;
    return screenArc(flatFrame(centre), radius, start, end);
}

int screenArc3(int, const _Dmatrix3* frame, double radius, double start, double end)
{
    if (!frame)
        return 0;
    return screenArc(*frame, radius, start, end);
}
