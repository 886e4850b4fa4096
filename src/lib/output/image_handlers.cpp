/*
 * Routes the image library's errors and warnings into the program's own error log. Installation
 * starts the library and then registers two small adapters, which turn the severity into an int
 * and call the public handlers. Those log a numbered alert when there is no reason text, and
 * otherwise build one message of the form "reason (description) [system error]" and log it with
 * its kind.
 */
#include <morvel/disp/image_handlers.h>

#include <morvel/core.h>
#include <morvel/disp/globals.h>

#include <magick/MagickCore.h>

#include "output/raster_internal.h"

#include <cerrno>
#include <cstring>
#include <initializer_list>

namespace {

constexpr int kImageLogEntry = 199;     // tools catalogue: image library message
constexpr int kAlertNoErrorReason = 197;
constexpr int kAlertNoWarningReason = 198;
constexpr int kKindError = 0;
constexpr int kKindWarning = 1;
// The image library's option error: errno says nothing about it.
constexpr int kOptionErrorSeverity = 410;

// Appends the parts to the 256-byte message; what does not fit is cut, and
// the message stays terminated.
void append(char (&text)[256], std::initializer_list<const char*> parts)
{
    for (const char* part : parts)
        TqStrCat(text, part, int(sizeof text));
}

void forward(int kind, int severity, const char* reason, const char* description, bool withErrno)
{
    int err = errno;  // before anything here can change it
    char text[256] = {};
    append(text, {reason});
    if (description)
        append(text, {" (", description, ")"});
    // An errno of 0 adds nothing, so the bracketed part appears only when a system error is
    // recorded.
    if (withErrno && severity != kOptionErrorSeverity && err != 0)
        append(text, {" [", std::strerror(err), "]"});
    TqErrLogMsg(kImageLogEntry, kind, "", 0, text);
}

void magickError(ExceptionType severity, const char* reason, const char* description)
{
    imageErrorHandler(static_cast<int>(severity), reason, description);
}

void magickWarning(ExceptionType severity, const char* reason, const char* description)
{
    imageWarningHandler(static_cast<int>(severity), reason, description);
}

} // namespace

void imageErrorHandler(int severity, const char* reason, const char* description)
{
    // Without a reason the description is dropped too, and only the numbered alert from the
    // display catalogue is logged.
    if (!reason) {
        TqErrLogNum(TqDispErrID(), kAlertNoErrorReason, "", 0);
        return;
    }
    forward(kKindError, severity, reason, description, true);
}

void imageWarningHandler(int severity, const char* reason, const char* description)
{
    if (!reason) {
        TqErrLogNum(TqDispErrID(), kAlertNoWarningReason, "", 0);
        return;
    }
    // Warnings leave errno out, since a value left by an earlier call would read as their cause.
    forward(kKindWarning, severity, reason, description, false);
}

void diImageHandlersInstall()
{
    output::startImageLibrary();
    SetErrorHandler(magickError);
    SetWarningHandler(magickWarning);
}
