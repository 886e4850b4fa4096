// The output devices that diSetDspDev selects: their installers and the
// entries that more than one device shares.
#pragma once

#include <morvel/disp/tables.h>

namespace kernel {

// Entries that ignore their arguments and return 0: what a device puts in
// the entries it does not support, and what the null display space puts in
// the primitive table.
template <typename F>
struct NullEntry;
template <typename... A>
struct NullEntry<int(A...)> {
    static int fn(A...) { return 0; }
};

}  // namespace kernel

// Installers: each writes its device's entries into the current device
// table and then its id into devMode. Result 0.
int screenDeviceInstall();
int pickDeviceInstall();
int allHitDeviceInstall();
int bboxDeviceInstall();
int hpglDeviceInstall();
int epsDeviceInstall();
int emfDeviceInstall();

// The screen's matrix and pipe entries, which the pick, all-hit and
// bounding-box devices install as their own so that the view state follows
// their passes as it follows a draw.
int screenLoadViewMatrix();
int screenPushMatrix();
int screenPopMatrix();
int screenMatrixChanged();
int screenSetPipe();
