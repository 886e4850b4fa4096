// The OpenGL module's and the GL window module's catalogues. Nothing is
// logged into either: they are loaded so that their handles exist for the
// host.
#include <morvel/core.h>
#include <morvel/disp/startup.h>

namespace {

int glErrId = 0;
int glMsgId = 0;
int glwErrId = 0;
int glwMsgId = 0;

int glwGlobal(int, int) { return 0; }

int glwInit(int arg, int data)
{
    if (TqErrLoadFile("Glw.ALERT", &glwErrId) != 0 || TqMsgLoadFile("Glw.MSG", &glwMsgId) != 0)
        return 1;
    return glwGlobal(arg, data) != 0 ? 1 : 0;
}

}  // namespace

int TqGlGlobal(int, int) { return 0; }

int TqGlInit(int arg, int data)
{
    if (TqErrLoadFile("Gl.ALERT", &glErrId) != 0 || TqMsgLoadFile("Gl.MSG", &glMsgId) != 0)
        return 1;
    if (TqGlGlobal(arg, data) != 0)
        return 1;
    return glwInit(arg, data);
}

int TqGlMsgID() { return glMsgId; }
int TqGlErrID() { return glErrId; }
