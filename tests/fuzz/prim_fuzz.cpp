// The host records that the primitive tables take (polylines, triangle sets
// and strips, facets, hierarchical polylines) on the screen, pick and
// bounding-box devices, in a headless GL context. The first bytes pick the
// device, its settings and the primitive; the rest is the record.
#include <morvel/disp.h>
#include <morvel/disp/dispatch.h>
#include <morvel/disp/level.h>
#include <morvel/disp/pick.h>
#include <morvel/disp/pipeline.h>
#include <morvel/disp/presets.h>
#include <morvel/disp/vars.h>
#include <morvel/disp/views.h>

#include "fuzz_support.h"
#include "host_records.h"

#include <cmath>

using namespace morvel::fuzz;

namespace {

YkDispPubVars& pub() { return YkDispPubVars::get(nullptr); }

const int kDevices[] = {DISP_DEV_SCREEN, DISP_DEV_PICK, DISP_DEV_BBOX, DISP_DEV_ALL_HIT};

void selectDevice(Input& in)
{
    const uint8_t b = in.byte();
    const int device = kDevices[b % 4];
    diSetDspDev(device);
    if (device == DISP_DEV_PICK || device == DISP_DEV_ALL_HIT) {
        const float a[2] = {float(in.byte()) * 2, float(in.byte()) * 2};
        const float c[2] = {a[0] + in.byte(), a[1] + in.byte()};
        diSetPickArea(a, c);
        pub().pickMode = (b >> 2) % 5;
    }
    TgVBODisp = (b >> 5) & 1;
    DspView& view = *pub().curView;
    view.perspective = (b >> 6) & 1;
    view.eye = 400.0f;
    DspSetVu();
}

void draw(Input& in)
{
    DispPrimTable& prims = pub().primTable;
    const uint8_t which = in.byte();
    const int id = int(int8_t(in.byte())) % 4;
    switch (which % 7) {
    case 0: {
        Pline3Record p;
        takePline(in, p);
        prims.pline3(id, &p.rec);
        break;
    }
    case 1: {
        Pline2Record p;
        takePline(in, p);
        prims.pline2(&p.rec);
        break;
    }
    case 2:
    case 3:
    case 6: {
        MeshRecord m;
        const bool set = which % 7 == 2;
        takeMesh(in, set ? Form::Triangles : Form::Runs, m);
        if (set)
            prims.triSet3("fuzz", id, &m.rec);
        else if (which % 7 == 3)
            prims.triStrip3("fuzz", id, &m.rec);
        else
            prims.triStrip3UI("fuzz", id, &m.rec);
        diVBOFaceDB_Delete("fuzz", id);
        if (id < 0)
            diVBOFace_Delete(id);
        break;
    }
    case 4: {
        FacetSetRecord f;
        takeFacetSet(in, f);
        prims.facetSet3(&f.rec);
        break;
    }
    case 5: {
        HierRecord h;
        takeHier(in, h);
        prims.hierPline3(&h.rec);
        break;
    }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    startLibraryInView(400, 400);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input in(data, size);
    selectDevice(in);
    quietLog();
    // The display mode (faces, wire, shaded with edges, ...) and the pass
    // in progress decide which road a record takes.
    YkDispPubVars& v = pub();
    const uint8_t pass = in.byte();
    if (pass & 1)
        diDrawSetupFacetsOpaque();
    v.displayMode = (pass >> 1) % 7;
    v.drawPass = (pass & 128) ? (pass >> 4) % 8 + 10 : v.drawPass;
    v.drawRunning = (pass >> 4) & 2;
    // A few primitives in a row, as a drawing sends them.
    for (int k = 0; k < 3 && in.left() > 0; ++k)
        draw(in);
    v.displayMode = 0;
    v.drawPass = 0;
    v.drawRunning = 0;
    diSetDspDev(DISP_DEV_SCREEN);
    quietLog();
    checkHostContext();
    return 0;
}
