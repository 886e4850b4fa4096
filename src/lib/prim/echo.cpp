// The echo attribute and the environment's echo callback list.
#include <morvel/disp/vars.h>

#include "prim.h"

namespace {
DwireAt echoAttrib = {};
}  // namespace

int diEchoSetAttrib(DwireAt attribute)
{
    echoAttrib = attribute;
    return 0;
}

int diEchoInitList()
{
    for (YkEchoCallback& entry : YkDispPubVars::get(nullptr).echoCallbacks)
        entry = YkEchoCallback{};
    return 0;
}
