// Start-up state that other kernel files read, and the seams of the
// start-up and shut-down sequences.
#pragma once

#include <cstddef>
#include <morvel/export.h>

namespace kernel {

// Alerts of "Disp.ALERT" that the start-up, configuration and dispatch log.
constexpr int kAlertPickAperture = 134;
constexpr int kAlertNoDevice = 172;
constexpr int kAlertSheetNotFound = 178;
constexpr int kAlertBkgdImageNotFound = 202;

// Window-repair modes; read by the repaint and double-buffer code.
enum WindowRepair { kRepairDrawBkgd = 1, kRepairStandard = 2, kRepairQuickFill = 3, kRepairDblBuffer = 4 };
extern int gWindowRepairMode;
// Aspect ratio that new window records are created with.
extern float gDefaultAspect;

// One output module's exit. The shut-down walks the table in order (the
// reverse of the start) and stops at the first exit that fails. Exported so
// that a test can stand in for a module that fails to end.
struct ModuleExit {
    const char* name;
    int (*exit)();
};
MORVEL_DISP_API ModuleExit* outputModuleExits(size_t* count);

}  // namespace kernel

namespace kernel {

// Start values of TgVisualEnv and TgVisualDbgEnv.
void visualEnvReset();
// TgEnvDsp from the built-in colour template.
void envDspReset();

}  // namespace kernel
