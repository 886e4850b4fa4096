// Effects on pixel buffers in memory: the 5 x 5 blurs that soften the drop
// shadow, the grey scale of grey dumps and the grey picture of a depth grid.
#include <morvel/disp/osr.h>

#include <cmath>
#include <cstddef>

namespace {

constexpr int kRadius = 2;
constexpr float kBoxWeights[5][5] = {
    {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1},
};
constexpr float kGaussWeights[5][5] = {
    {1, 4, 7, 4, 1}, {4, 16, 26, 16, 4}, {7, 26, 41, 26, 7}, {4, 16, 26, 16, 4}, {1, 4, 7, 4, 1},
};
// A grid point where nothing was drawn.
constexpr float kNothingDrawn = 1.0f;

bool sizeOk(int width, int height) { return width > 0 && height > 0; }

// Every byte of target: the weighted mean of the same channel over the
// neighbours that lie inside the image, normalised by their weights.
void blur(int width, int height, const uint8_t* source, uint8_t* target, const float (&weights)[5][5])
{
    if (!sizeOk(width, height) || !source || !target)
        return;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int ch = 0; ch < 4; ++ch) {
                float sum = 0, weight = 0;
                for (int dy = -kRadius; dy <= kRadius; ++dy) {
                    const int sy = y + dy;
                    if (sy < 0 || sy >= height)
                        continue;
                    for (int dx = -kRadius; dx <= kRadius; ++dx) {
                        const int sx = x + dx;
                        if (sx < 0 || sx >= width)
                            continue;
                        const float w = weights[dy + kRadius][dx + kRadius];
                        sum += w * float(source[(size_t(sy) * size_t(width) + size_t(sx)) * 4u + size_t(ch)]);
                        weight += w;
                    }
                }
                target[(size_t(y) * size_t(width) + size_t(x)) * 4u + size_t(ch)] = uint8_t(sum / weight);
            }
}

}  // namespace

void diPixelEffect_BoxBlur(int width, int height, const uint8_t* source, uint8_t* target)
{
    blur(width, height, source, target, kBoxWeights);
}

void diPixelEffect_GaussianBlur(int width, int height, const uint8_t* source, uint8_t* target)
{
    blur(width, height, source, target, kGaussWeights);
}

void diPixelEffect_GreyScale(int width, int height, uint8_t* pixels)
{
    if (!sizeOk(width, height) || !pixels)
        return;
    const size_t count = size_t(width) * size_t(height);
    for (size_t i = 0; i < count; ++i) {
        uint8_t* p = pixels + i * 4u;
        const float grey = 0.3f * float(p[0]) + 0.6f * float(p[1]) + 0.1f * float(p[2]);
        // Rounded float weights must never carry white past the byte.
        p[0] = p[1] = p[2] = uint8_t(std::fmin(grey, 255.0f));
    }
}

void diPixelEffect_Depth2Color(int width, int height, const _Dlimit3* box, const float* depth, uint8_t* pixels)
{
    if (!sizeOk(width, height) || !box || !depth || !pixels)
        return;
    const float range = box->zmax - box->zmin;
    const size_t count = size_t(width) * size_t(height);
    for (size_t i = 0; i < count; ++i) {
        const float d = depth[i];
        int64_t v = 0;
        // A box without depth range has no scale: its points stay black.
        if (d != kNothingDrawn && range != 0) {
            const float scaled = (d - box->zmin) / range * 255.0f;
            // Out of range values keep their low byte, as far as an integer holds them.
            if (std::isfinite(scaled) && std::fabs(scaled) < 9.0e18f)
                v = int64_t(scaled);
        }
        uint8_t* p = pixels + i * 4u;
        p[0] = p[1] = p[2] = uint8_t(v & 0xFF);
        p[3] = 255;
    }
}
