// The environment texture of the shaders, and decals made for them: the
// shader programs sample 2D maps, so their decals are made on GL_TEXTURE_2D
// whatever texture target the display level chose.
#include <morvel/disp/shader.h>

#include <morvel/core.h>
#include <morvel/disp/level.h>
#include <morvel/disp/textures.h>

#include <epoxy/gl.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr char kEnvTexture[] = "/textures/default.jpg";

// Found once per process, like the shaders folder itself.
struct EnvPath {
    char path[512] = {};
    bool found = false;
};
EnvPath gEnv;

const char* envTexturePath()
{
    if (gEnv.found)
        return gEnv.path;
    char folder[512] = "shaders";
    if (TqPathFind(folder, sizeof folder) != 0 && std::strcmp(folder, "shaders") == 0)
        TqPathReal(0, "shaders", folder, sizeof folder);
    // A folder too long for the texture's name leaves the path empty, and the
    // decal then fails as for a missing file.
    const int n = std::snprintf(gEnv.path, sizeof gEnv.path, "%s%s", folder, kEnvTexture);
    if (n < 0 || static_cast<size_t>(n) >= sizeof gEnv.path)
        gEnv.path[0] = '\0';
    gEnv.found = true;
    return gEnv.path;
}

// TgGLTextureType as GL_TEXTURE_2D for the life of one call.
class Texture2DTarget {
public:
    Texture2DTarget() : saved_(TgGLTextureType) { TgGLTextureType = GL_TEXTURE_2D; }
    ~Texture2DTarget() { TgGLTextureType = saved_; }
    Texture2DTarget(const Texture2DTarget&) = delete;
    Texture2DTarget& operator=(const Texture2DTarget&) = delete;

private:
    int32_t saved_;
};

}  // namespace

int diShdrTxtrDecalEnable(int dims, int envIndex, int filter, int repeat, float opacity, const uint8_t* colourKey,
                          const char* fileName, DecalEntry** entry)
{
    Texture2DTarget target;
    return diTxtrDecalEnable(dims, envIndex, filter, repeat, opacity, colourKey, fileName, entry);
}

void diShdrAddEnv()
{
    const char* path = envTexturePath();
    Texture2DTarget target;
    DecalEntry* scratch = nullptr;
    diTxtrDecalEnable(2, 2, 1, 1, 1.0f, nullptr, path, &scratch);
    diTxtrDisable();
}
