// Section caps: one hatched quad per facing plane of the dynamic section in
// model space, or one over the whole drawing area for the profile section,
// drawn while the host's stencil set-up limits them to the cut solids. The
// white of a hatch image is keyed out, so the cap colour shows through it.
#include <morvel/disp/sections.h>

#include <morvel/core.h>
#include <morvel/disp/geometry.h>
#include <morvel/disp/images.h>
#include <morvel/disp/maths.h>
#include <morvel/disp/prim.h>
#include <morvel/disp/vars.h>

#include <morvel/gl.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "gl/section_internal.h"
#include "kernel/kernel.h"

namespace {

using kernel::pub;

constexpr int kBoxMode = 1;
constexpr int kFreePlaneMode = 4;
constexpr int kOverlapMode = 5;
constexpr int kDecalEnvironment = 2;
constexpr float kTexturedOpacityCap = 0.999f;
using kernel::kPi;
constexpr int kPathCapacity = 4096;

// Found once for the process.
std::string hatchFolder;
std::string profileHatchPaths[2];

const _Dcolor kWhite = {255, 255, 255};

// A support file's full path, or empty.
std::string supportFile(const char* name)
{
    std::vector<char> path(kPathCapacity, '\0');
    std::snprintf(path.data(), path.size(), "%s", name);
    if (TqPathFindIn(path.data(), int(path.size()), "supp", 1) == 0)
        return {};
    return path.data();
}

void findHatchFolder()
{
    if (!hatchFolder.empty())
        return;
    const std::string file = supportFile("MAP001_0.png");
    if (file.empty())
        return;
    std::vector<char> folder(file.size() + 1, '\0');
    if (TqPathDir(file.c_str(), folder.data(), int(folder.size())) == 0)
        hatchFolder = folder.data();
}

DshadeAt capFace(const YkDispPubVars& v, _Dcolor colour)
{
    DshadeAt a{};
    a.lineWidth = 1;
    a.twoSided = 1;
    a.shininess = 65;
    a.transparency = uint8_t(100 - std::clamp(v.sectCapOpacity, 0, 100));
    a.host7 = 20;
    a.diffusePct = 90;
    a.specularPct = 90;
    a.host12 = 15;
    a.frontColor = colour;
    a.backColor = _Dcolor{255, 0, 0};
    a.specularColor = kWhite;
    return a;
}

float capOpacity(const YkDispPubVars& v) { return 1.0f - (100 - v.sectCapOpacity) / 100.0f; }

// The hatch of one cap: the image file and the size of one repeat in model
// units; a plain quad when there is no hatch or its size is not positive.
struct Hatch {
    std::string file;
    double size = 1.0;
    int8_t filter = 0;
};

Hatch hatchFor(const YkDispPubVars& v, int number)
{
    Hatch h;
    const double c = v.sectHatchScale;
    const DspView* view = v.curView;
    const double xScale = view ? view->xScale : 1.0, yScale = view ? view->yScale : 1.0;
    const bool wide = number % 2 != 0 && c > 0;
    const char* family = nullptr;
    if (v.sectHatchKind == 1) {
        family = "MAP002_";
        h.size = wide ? (c + 2) * 6.5 / xScale : c * 6.5 / yScale;
        h.filter = 0;
    } else if (v.sectHatchKind == 2) {
        family = "MAP001_";
        const double base = std::sin(kPi / 4) * 8 * (c + 1);
        h.size = wide ? base / xScale : base / yScale;
        h.filter = 1;
    }
    // A hatch of no size would repeat without end: the cap stays plain.
    if (!family || !(h.size > 0) || !std::isfinite(h.size) || hatchFolder.empty()) {
        h.file.clear();
        h.size = 1.0;
        return h;
    }
    h.file = hatchFolder + "/" + family + std::to_string(number) + ".png";
    return h;
}

// The box's extent along the frame's x and y axes through its origin, one
// unit wider on each side: x0 > x1 and y0 > y1 as the plane rectangles run.
void fittedRect(const TsLim3& box, const _Dmatrix3& m, float x[2], float y[2])
{
    const double o[3] = {m.m[0][3], m.m[1][3], m.m[2][3]};
    const double ax[3] = {m.m[0][0], m.m[1][0], m.m[2][0]};
    const double ay[3] = {m.m[0][1], m.m[1][1], m.m[2][1]};
    double ix[2], iy[2];
    diBndBoxPrjAx(&box, o, ax, ix);
    diBndBoxPrjAx(&box, o, ay, iy);
    x[0] = float(ix[1] + 1), x[1] = float(ix[0] - 1);
    y[0] = float(iy[1] + 1), y[1] = float(iy[0] - 1);
}

// How far a cap sits inside its plane, as a share of its larger side: well
// below a pixel while the cap fits the view.
constexpr double kCapInset = 1e-4;

void turnAboutZ(_Dmatrix3& m, double degrees)
{
    const double o[3] = {m.m[0][3], m.m[1][3], m.m[2][3]};
    const double z[3] = {m.m[0][2], m.m[1][2], m.m[2][2]};
    for (auto& row : m.m)
        row[3] = 0;
    diRotMat(z[0], z[1], z[2], degrees * kPi / 180.0, &m);
    for (int r = 0; r < 3; ++r)
        m.m[r][3] = o[r];
}

// Keeps drawMode as the caller had it on every way out.
class NormalDrawMode {
public:
    NormalDrawMode() : kept_(pub().drawMode) { pub().drawMode = 1; }
    ~NormalDrawMode() { pub().drawMode = kept_; }
    NormalDrawMode(const NormalDrawMode&) = delete;
    NormalDrawMode& operator=(const NormalDrawMode&) = delete;

private:
    int32_t kept_;
};

}  // namespace

void diSectCap(int angle, const TsLim3* box)
{
    YkDispPubVars& v = pub();
    const NormalDrawMode drawMode;
    findHatchFolder();
    YkGLStencilTest(1);
    YkGLPolygonOffsetFill(0);
    const DynSectionState& s = *v.dynSection.state();
    const _Dcolor colour = v.sectStencilMode == kOverlapMode && s.ifVisible ? v.sectOverlapColor
                           : v.sectCapUseColor                               ? v.sectCapColor
                                                                             : v.sectCapColor2;
    const DshadeAt face = capFace(v, colour);
    if (v.devTable.setFaceAttributes)
        v.devTable.setFaceAttributes(&face);

    _DtextureQuad3 quad{};
    quad.head = DwireAt{0, colour, 0, 1};
    quad.colorKey = kWhite;
    quad.colorKeyOn = 1;
    quad.textureMode = kDecalEnvironment;
    quad.opacity = capOpacity(v);

    int number = 0;
    if (s.mode == kBoxMode && v.sectHatchStep != 0) {
        number = angle / v.sectHatchStep;
        number %= 4;
    }
    const Hatch hatch = hatchFor(v, number);
    quad.filter = hatch.filter;
    if (!hatch.file.empty()) {
        quad.imageName = hatch.file.c_str();
        quad.opacity = std::min(quad.opacity, kTexturedOpacityCap);
    }

    struct Cap {
        _Dmatrix3 plane;
        int boxPlane;  // -1 for a free plane
        double sign;
    };
    std::vector<Cap> caps;
    if (s.mode == kFreePlaneMode) {
        if (TgActClipPln >= 0 && TgActClipPln < 3)
            caps.push_back({s.planes2[TgActClipPln].matrix, -1, s.plane2Dir[TgActClipPln] ? 1.0 : -1.0});
    } else {
        const int count = section::boxPlaneCount(s.mode);
        for (int k = 0; k < count; ++k) {
            int plane = -1;
            if (diSectPlaneId(k, &plane) != 0)
                break;
            caps.push_back({s.planes[plane].matrix, plane, 1.0});
        }
    }
    if (!v.primTable.textureQuad3)
        return;
    for (const Cap& cap : caps) {
        _Dmatrix3 m;
        section::planeInModel(s.worldMatrix, cap.plane, &m);
        if (section::facesAway(m, cap.sign))
            continue;
        float x[2], y[2];
        if (s.mode == kBoxMode && cap.boxPlane >= 0) {
            diSectGetPlaneSize(cap.boxPlane, x, y);
        } else {
            if (!box)
                continue;
            turnAboutZ(m, angle);
            fittedRect(*box, m, x, y);
        }
        quad.frame = m;
        quad.width = double(x[0]) - x[1];
        quad.height = double(y[0]) - y[1];
        // The cap lies in its own plane, which clips it: by rounding, most of
        // its pixels would fall on the cut-away side. A hair toward the side
        // the plane keeps (against the cap's facing sign) puts all of it
        // inside, while the other planes still bound it.
        const double inward = -cap.sign * kCapInset * std::max(std::abs(quad.width), std::abs(quad.height));
        for (int r = 0; r < 3; ++r)
            quad.frame.m[r][3] += x[1] * m.m[r][0] + y[1] * m.m[r][1] + inward * m.m[r][2];
        quad.frame.flag = 0;
        quad.textureScale[0] = quad.width / hatch.size;
        quad.textureScale[1] = quad.height / hatch.size;
        v.primTable.textureQuad3(&quad);
    }
}

void diProfSectCap()
{
    YkDispPubVars& v = pub();
    if (v.profSectCount1 < 0 || v.profSectCount2 < 0)
        return;
    YkGLStencilTest(1);
    YkGLPolygonOffsetFill(0);
    const NormalDrawMode drawMode;
    const bool overlap = v.sectStencilMode == kOverlapMode;
    const _Dcolor colour = overlap ? v.sectOverlapColor : v.sectCapColor;
    const DshadeAt face = capFace(v, colour);
    if (v.devTable.setFaceAttributes)
        v.devTable.setFaceAttributes(&face);

    int family = -1;
    double k = 0;
    const char* name = nullptr;
    if (v.sectHatchKind == 1)
        family = 0, k = 0.1, name = "MAP002_0.png";
    else if (v.sectHatchKind == 2)
        family = 1, k = 0.08, name = "MAP001_0.png";
    if (family < 0 || !v.dspWin)
        return;
    if (profileHatchPaths[family].empty())
        profileHatchPaths[family] = supportFile(name);

    _DtextureQuad2 quad{};
    quad.head = DwireAt{0, colour, 0, 1};
    quad.colorKey = kWhite;
    quad.colorKeyOn = 1;
    quad.scaleGiven = 1;
    quad.textureMode = overlap ? kDecalEnvironment : 0;
    quad.opacity = std::min(kTexturedOpacityCap, capOpacity(v));
    quad.width = v.dspWin->width;
    quad.height = v.dspWin->height;
    // Without the image's size, or with a hatch of no size, the repeats are
    // unknown: the quad stays plain.
    int iw = 0, ih = 0;
    const std::string& path = profileHatchPaths[family];
    if (!path.empty() && diImageSize(path.c_str(), &iw, &ih) == 0 && iw > 0 && ih > 0 &&
        v.sectHatchScale > 0) {
        quad.imageName = path.c_str();
        quad.textureScale[0] = quad.width / (double(iw) * v.sectHatchScale * k);
        quad.textureScale[1] = quad.height / (double(ih) * v.sectHatchScale * k);
    }
    if (v.primTable.textureQuad2)
        v.primTable.textureQuad2(&quad);
}

void diSectCapOrg() {}
