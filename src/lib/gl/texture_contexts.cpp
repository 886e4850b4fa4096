// Texture contexts: one per GL context, keyed by the context's handle, the
// newest at the head. The current one receives the textures made next.

#include <morvel/disp/gldev.h>

#include <algorithm>
#include <vector>

namespace {

std::vector<HGLRC> gTextureContexts;  // head first
HGLRC gCurrentTextureContext = nullptr;

}  // namespace

int diTxtrCtxSet(HGLRC key, int create)
{
    if (std::find(gTextureContexts.begin(), gTextureContexts.end(), key) == gTextureContexts.end()) {
        if (!create)
            return 1;
        gTextureContexts.insert(gTextureContexts.begin(), key);
    }
    gCurrentTextureContext = key;
    return 0;
}
