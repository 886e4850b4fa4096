/*
 * Builds a cube of four-octave 3D simplex noise on the CPU, one octave per RGBA channel, and keeps
 * it as one OpenGL texture named in TgNoiseId. Creation fills a heap buffer through
 * noise3DOctaves, which samples simplexNoise3 per texel, then hands it to noise3DUpload, which
 * sends it to GL and frees it. TgNoiseId is the shared state: zero means no texture, so creation
 * runs only at zero and deletion returns it to zero.
 */
#include <morvel/disp/shader.h>

#include <cmath>
#include <cstdint>
#include <epoxy/gl.h>
#include <morvel/core.h>

#include "shader_internal.h"
#include "gl/gl_internal.h"

uint32_t TgNoiseId = 0;

namespace {

gldev::Made gNoiseMade{0};

}  // namespace

namespace HbDi {

namespace {

// Ken Perlin's reference permutation of 0 to 255.
constexpr uint8_t kPermutation[256] = {
    151, 160, 137, 91, 90, 15, 131, 13, 201, 95, 96, 53, 194, 233, 7, 225, 140, 36, 103, 30, 69,
    142, 8, 99, 37, 240, 21, 10, 23, 190, 6, 148, 247, 120, 234, 75, 0, 26, 197, 62, 94, 252, 219,
    203, 117, 35, 11, 32, 57, 177, 33, 88, 237, 149, 56, 87, 174, 20, 125, 136, 171, 168, 68, 175,
    74, 165, 71, 134, 139, 48, 27, 166, 77, 146, 158, 231, 83, 111, 229, 122, 60, 211, 133, 230,
    220, 105, 92, 41, 55, 46, 245, 40, 244, 102, 143, 54, 65, 25, 63, 161, 1, 216, 80, 73, 209, 76,
    132, 187, 208, 89, 18, 169, 200, 196, 135, 130, 116, 188, 159, 86, 164, 100, 109, 198, 173,
    186, 3, 64, 52, 217, 226, 250, 124, 123, 5, 202, 38, 147, 118, 126, 255, 82, 85, 212, 207, 206,
    59, 227, 47, 16, 58, 17, 182, 189, 28, 42, 223, 183, 170, 213, 119, 248, 152, 2, 44, 154, 163,
    70, 221, 153, 101, 155, 167, 43, 172, 9, 129, 22, 39, 253, 19, 98, 108, 110, 79, 113, 224, 232,
    178, 185, 112, 104, 218, 246, 97, 228, 251, 34, 242, 193, 238, 210, 144, 12, 191, 179, 162,
    241, 81, 51, 145, 235, 249, 14, 239, 107, 49, 192, 214, 31, 181, 199, 106, 157, 184, 84, 204,
    176, 115, 121, 50, 45, 127, 4, 150, 254, 138, 236, 205, 93, 222, 114, 67, 29, 24, 72, 243, 141,
    128, 195, 78, 66, 215, 61, 156, 180};

// The permutation is stored twice over so that nested lookups need no second wrap: the largest
// index is 255 + 1 + 255 = 511.
struct PermutationTables {
    int16_t perm[512];
    int16_t permMod12[512];
    constexpr PermutationTables() : perm(), permMod12()
    {
        for (int n = 0; n < 512; ++n) {
            perm[n] = kPermutation[n & 255];
            permMod12[n] = static_cast<int16_t>(perm[n] % 12);
        }
    }
};
constexpr PermutationTables kTables;

// Indexed by permMod12. As 256 is 21 * 12 + 4, the first four gradients come up 22 times among the
// permutation values and the other eight 21 times.
constexpr int kGradients[12][3] = {
    {1, 1, 0}, {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0}, {1, 0, 1}, {-1, 0, 1},
    {1, 0, -1}, {-1, 0, -1}, {0, 1, 1}, {0, -1, 1}, {0, 1, -1}, {0, -1, -1}};

constexpr double F3 = 1.0 / 3.0;
constexpr double G3 = 1.0 / 6.0;

double corner(int gradient, double x, double y, double z)
{
    double t = 0.6 - x * x - y * y - z * z;
    if (t < 0)
        return 0.0;
    t *= t;
    const int* g = kGradients[gradient];
    return t * t * (g[0] * x + g[1] * y + g[2] * z);
}

}  // namespace

double simplexNoise3(double x, double y, double z)
{
    const double s = (x + y + z) * F3;
    // floor, not a plain cast, which would round negative coordinates towards zero and pick the
    // wrong cell.
    const int i = static_cast<int>(std::floor(x + s));
    const int j = static_cast<int>(std::floor(y + s));
    const int k = static_cast<int>(std::floor(z + s));
    const double t = (i + j + k) * G3;
    const double x0 = x - (i - t), y0 = y - (j - t), z0 = z - (k - t);

    // Which of the six tetrahedra of the skewed cube holds the point.
    int i1, j1, k1, i2, j2, k2;
    // Ordering the offsets by size gives the path from the first corner to the last: (0.5, 0.25,
    // 0) steps along x, then y, then z, so the middle corners are (1,0,0) and (1,1,0).
    if (x0 >= y0) {
        if (y0 >= z0)      { i1 = 1; j1 = 0; k1 = 0; i2 = 1; j2 = 1; k2 = 0; }
        else if (x0 >= z0) { i1 = 1; j1 = 0; k1 = 0; i2 = 1; j2 = 0; k2 = 1; }
        else               { i1 = 0; j1 = 0; k1 = 1; i2 = 1; j2 = 0; k2 = 1; }
    } else {
        if (y0 < z0)       { i1 = 0; j1 = 0; k1 = 1; i2 = 0; j2 = 1; k2 = 1; }
        else if (x0 < z0)  { i1 = 0; j1 = 1; k1 = 0; i2 = 0; j2 = 1; k2 = 1; }
        else               { i1 = 0; j1 = 1; k1 = 0; i2 = 1; j2 = 1; k2 = 0; }
    }

    const double x1 = x0 - i1 + G3, y1 = y0 - j1 + G3, z1 = z0 - k1 + G3;
    const double x2 = x0 - i2 + 2 * G3, y2 = y0 - j2 + 2 * G3, z2 = z0 - k2 + 2 * G3;
    const double x3 = x0 - 1 + 3 * G3, y3 = y0 - 1 + 3 * G3, z3 = z0 - 1 + 3 * G3;

    // The mask also wraps negative cells into the table, -1 becoming 255.
    const int ii = i & 255, jj = j & 255, kk = k & 255;
    const int16_t* perm = kTables.perm;
    const int16_t* mod12 = kTables.permMod12;
    const int g0 = mod12[ii + perm[jj + perm[kk]]];
    const int g1 = mod12[ii + i1 + perm[jj + j1 + perm[kk + k1]]];
    const int g2 = mod12[ii + i2 + perm[jj + j2 + perm[kk + k2]]];
    const int g3 = mod12[ii + 1 + perm[jj + 1 + perm[kk + 1]]];

    return 32.0 * (corner(g0, x0, y0, z0) + corner(g1, x1, y1, z1) + corner(g2, x2, y2, z2) +
                   corner(g3, x3, y3, z3));
}

// Leaves *volume null when size is not positive or memory runs out; otherwise the caller owns the
// buffer.
void noise3DOctaves(int size, unsigned char** volume)
{
    *volume = nullptr;
    if (size <= 0)
        return;
    void* memory = nullptr;
    // The cast comes first so that the whole product is computed in size_t; size 64 takes
    // 1,048,576 bytes.
    const size_t bytes = static_cast<size_t>(size) * size * size * 4;
    if (TqMemAlloc(bytes, &memory) != 0 || !memory)
        return;
    auto* texels = static_cast<unsigned char*>(memory);

    for (int f = 0; f < 4; ++f) {
        const int frequency = 4 << f;
        const double amplitude = 0.5 / (1 << f);
        // The division is taken in integers on purpose.
        const int cells = size / frequency;
        // For size 64 the steps are 1/16, 1/8, 1/4 and 1/2. A size below the frequency gives step
        // 0, so that channel is constant.
        const double step = cells > 0 ? 1.0 / cells : 0.0;
        // x, y and z run on over the whole octave: z does not restart per
        // row, nor y per slice.
        double x = 0, y = 0, z = 0;
        for (int i = 0; i < size; ++i) {
            for (int j = 0; j < size; ++j) {
                for (int k = 0; k < size; ++k) {
                    const size_t at = ((static_cast<size_t>(i) * size + j) * size + k) * 4 + f;
                    // Adding 1 keeps the value from going negative before the cast. Zero noise is
                    // stored as 64, 32, 16 and 8 in the four channels.
                    texels[at] = static_cast<unsigned char>(
                        static_cast<int>((simplexNoise3(x, y, z) + 1.0) * amplitude * 128.0));
                    z += step;
                }
                y += step;
            }
            x += step;
        }
    }
    *volume = texels;
}

void noise3DUpload(int size, unsigned char** volume)
{
    GLuint id = 0;
    gNoiseMade.retake();
    glGenTextures(1, &id);
    TgNoiseId = id;
    glBindTexture(GL_TEXTURE_3D, id);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_R, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Only level 0 is uploaded, and the default minifying filter expects mipmaps, without which
    // the texture would be incomplete.
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexImage3D(GL_TEXTURE_3D, 0, GL_RGBA, size, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, *volume);
    // GL has copied the texels by now, so the buffer is freed and the caller's pointer cleared.
    if (*volume) {
        void* memory = *volume;
        TqMemFree(&memory);
        *volume = nullptr;
    }
}

}  // namespace HbDi

void diShdrNoise3DCreate()
{
    if (TgNoiseId != 0 || !gldev::contextCurrent())
        return;
    constexpr int kSize = 64;
    unsigned char* volume = nullptr;
    HbDi::noise3DOctaves(kSize, &volume);
    HbDi::noise3DUpload(kSize, &volume);
}

void diShdrNoise3DDel()
{
    if (TgNoiseId == 0)
        return;
    GLuint id = TgNoiseId;
    if (gNoiseMade.releasable("noise texture"))
        glDeleteTextures(1, &id);
    // Cleared even when the GL delete was skipped, so the next create call makes a new texture.
    TgNoiseId = 0;
}
