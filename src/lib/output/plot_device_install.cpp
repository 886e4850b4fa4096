// Installers of the three vector plot devices. Each writes the entries a
// plot device has (the metafile also triangles) and leaves the matrix,
// light and three-dimensional entries to the screen, whose entries stay in
// place while a plot is drawn. A device whose writer does not exist yet
// writes nothing and answers 0, so a plot pass runs to its end.
#include <morvel/disp/dispatch.h>
#include <morvel/disp/vars.h>

#include "kernel/devices.h"
#include "output/plot_internal.h"

namespace {

template <typename F>
void putNull(F*& entry)
{
    entry = kernel::NullEntry<F>::fn;
}

void writePlotEntries(DispDevTable& t)
{
    putNull(t.setPipe);
    putNull(t.setAttributes);
    putNull(t.setFaceAttributes);
    putNull(t.clearRect);
    putNull(t.clear);
    putNull(t.points);
    putNull(t.line);
    putNull(t.polyline);
    putNull(t.polygon);
    putNull(t.text);
    putNull(t.frame);
    putNull(t.echoLine);
    putNull(t.echoPolyline);
    putNull(t.facets);
    putNull(t.hierPline3);
}

}  // namespace

int hpglDeviceInstall()
{
    YkDispPubVars& pub = YkDispPubVars::get(nullptr);
    writePlotEntries(pub.devTable);
    output::hpglDeviceEntries(pub.devTable);
    pub.devMode = DISP_DEV_HPGL;
    return 0;
}

int epsDeviceInstall()
{
    YkDispPubVars& pub = YkDispPubVars::get(nullptr);
    writePlotEntries(pub.devTable);
    output::epsDeviceEntries(pub.devTable);
    pub.devMode = DISP_DEV_EPS;
    return 0;
}

int emfDeviceInstall()
{
    YkDispPubVars& pub = YkDispPubVars::get(nullptr);
    writePlotEntries(pub.devTable);
    putNull(pub.devTable.triangles);
    output::emfDeviceEntries(pub.devTable);
    pub.devMode = DISP_DEV_EMF;
    return 0;
}
