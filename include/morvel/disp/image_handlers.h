// Forwarders of the image library's errors and warnings to the core error
// log. Start-up installs them; they stay installed for the process.
#pragma once

#include <morvel/export.h>

// severity is the image library's severity code; reason and description may
// be null.
MORVEL_DISP_API void imageErrorHandler(int severity, const char* reason, const char* description);
MORVEL_DISP_API void imageWarningHandler(int severity, const char* reason, const char* description);

// Installs both forwarders as the image library's error and warning handlers.
MORVEL_DISP_API void diImageHandlersInstall();
