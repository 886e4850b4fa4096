// The echo overlay: transient graphics drawn over the finished image in
// whole device pixels (y down) through the device's echo entries, each
// drawing followed by a flush request; and the environment's list of up to
// three echoes of the host's own, erased around screen clears.
#pragma once

#include <morvel/disp/types.h>
#include <morvel/export.h>

// Attribute of the aperture box, cross-hair and borders (process-wide).
MORVEL_DISP_API int diEchoSetAttrib(DwireAt attribute);
MORVEL_DISP_API int diEchoGetAttrib(DwireAt* attribute);
// Attribute of the rubber rectangle (process-wide, zero until set).
MORVEL_DISP_API int diRectSetAttrib(DwireAt attribute);
MORVEL_DISP_API int diRectGetAttrib(DwireAt* attribute);

// The pick rectangle centred on the point, outlined. 1 for a null point.
MORVEL_DISP_API int diAper(const float point[2]);
// A cross-hair across the first view's device viewport through the point;
// diCross first makes the visible view under the point the active one.
// 1 for a null point.
MORVEL_DISP_API int diCross(const float point[2]);
MORVEL_DISP_API int diCrossExpt(const float point[2]);
// The rubber rectangle between two corners in either order; nothing for
// equal corners. 1 for a null corner.
MORVEL_DISP_API int diRect(const float corner1[2], const float corner2[2]);
// One border line of a view split: kind 1 to 5, direction 2 vertical or 3
// horizontal; 1 without drawing for anything else or a null point.
MORVEL_DISP_API int diBorder(int kind, int direction, const float point[2]);

// Slots 0 to 2 of the current environment's echo list.
MORVEL_DISP_API int diEchoInitList();
// Takes the first free slot (index in *slot); 1 with alert 173 and slot -1
// when all are taken. A null erase callback would leave its slot looking
// free: 1 and slot -1, no alert. The redraw callback may be null.
MORVEL_DISP_API int diEchoLog(int (*erase)(), int (*redraw)(), int* slot);
// 1 with alert 174 for a slot outside 0 to 2.
MORVEL_DISP_API int diEchoRm(int slot);
// Suspensions nest: an echo is erased by the first and redrawn by the last
// resume. Nothing while echoes are disabled or a device other than the
// screen is installed.
MORVEL_DISP_API int diEchoOff();
MORVEL_DISP_API int diEchoResume();
// Suspends one echo on any device; 0 while echoes are disabled, else 1 with
// alert 174 for a slot outside 0 to 2.
MORVEL_DISP_API int diEchoEnd(int slot);
MORVEL_DISP_API int diEchoDisable();
MORVEL_DISP_API int diEchoEnable();
