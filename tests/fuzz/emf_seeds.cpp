// Writes the committed seeds of the metafile player target: metafiles made
// by the library's own recorder on the display reference device, one a
// record kind the player knows. Run in corpus/emf_player/.
#include <morvel/platform.h>

#include <cstdio>
#include <vector>

// Each picture goes to its own file, named relative to the working directory. The exit status is 0
// only when the reference device and all four files were made.
int main()
{
    HDC reference = PlDcCreatePrinter("DISPLAY", nullptr, nullptr);
    if (!reference)
        return 1;
    int frame[4] = {0, 0, 2000, 2000};
    // Returns false when the metafile can't be created or closed; what the drawing calls inside
    // record return is not looked at.
    auto make = [&](const char* name, auto&& record) {
        HDC dc = PlEmfCreate(reference, name, frame);
        if (!dc)
            return false;
        record(dc);
        return PlEmfClose(dc) == 0;
    };
    bool ok = make("lines.emf", [](HDC dc) {
        PlEmfSelectObject(dc, PlEmfCreatePen(dc, PL_PS_SOLID, 3, PlRgb(255, 0, 0)));
        PlEmfMoveTo(dc, 0, 0);
        PlEmfLineTo(dc, 60, 40);
    });
    // Calling make before testing ok matters: with ok first, one failed file would short-circuit
    // the rest and leave them unwritten.
    ok = make("dashed.emf", [](HDC dc) {
        const uint32_t dashes[] = {6, 3};
        PlEmfSelectObject(dc, PlEmfExtCreatePen(dc, PL_PS_GEOMETRIC | PL_PS_USERSTYLE, 2, PlRgb(0, 0, 255), 2, dashes));
        PlEmfBeginPath(dc);
        PlEmfMoveTo(dc, 5, 5);
        PlEmfLineTo(dc, 70, 60);
        // The path has to be ended before it can be stroked.
        PlEmfEndPath(dc);
        PlEmfStrokePath(dc);
    }) && ok;
    ok = make("filled.emf", [](HDC dc) {
        PlEmfSelectObject(dc, PlEmfCreateSolidBrush(dc, PlRgb(0, 128, 0)));
        PlEmfBeginPath(dc);
        PlEmfMoveTo(dc, 10, 10);
        PlEmfLineTo(dc, 50, 10);
        PlEmfLineTo(dc, 30, 50);
        PlEmfCloseFigure(dc);
        PlEmfEndPath(dc);
        PlEmfStrokeAndFillPath(dc);
    }) && ok;
    ok = make("picture.emf", [](HDC dc) {
        // 4 x 4 pixels of 4 bytes each make 64 bytes, all 90; the blit stretches them to 40 x 40.
        const std::vector<uint8_t> rgba(4 * 4 * 4, 90);
        HBITMAP bitmap = PlBitmapCreate(4, 4, 24, rgba.data(), nullptr, 0);
        PlEmfStretchBlt(dc, 0, 0, 40, 40, bitmap, 0, 0, 4, 4);
        PlBitmapDelete(bitmap);
        PlEmfSetTextAlign(dc, PL_TA_LEFT | PL_TA_TOP);
        PlEmfTextOut(dc, 10, 50, "Ab");
    }) && ok;
    PlDcDelete(reference);
    return ok ? 0 : 1;
}
