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

int diTxtrCtxDelAll(int freeAll)
{
    // The contexts hold no textures of their own yet, so emptying one leaves
    // it as it was.
    if (!freeAll)
        return 0;
    // The shut-down ends here; a start-up after it adds its context again.
    std::vector<HGLRC>().swap(gTextureContexts);
    gCurrentTextureContext = nullptr;
    return 0;
}
