// Colour of an analysis value. t is the value scaled to 0 (minimum) .. 1
// (maximum); hsl1 and hsl2 are the colours of the two ends as HSL, hue in
// 0 .. 1. rainbow sweeps the hue from one end to the other at full
// saturation, else the HSL values are blended; bands above 0 make that many
// flat bands. Needs YkHSL2RGB.
vec3 YkHSL2RGB(vec3 hsl);

float YkAnalysisBand(float t, int bands)
{
    t = clamp(t, 0.0, 1.0);
    if (bands <= 0)
        return t;
    float n = float(bands);
    return min(floor(t * n), n - 1.0) / max(n - 1.0, 1.0);
}

vec3 YkAnalysisHSL(float t, vec3 hsl1, vec3 hsl2, int rainbow, int bands)
{
    float u = YkAnalysisBand(t, bands);
    vec3 hsl = mix(hsl1, hsl2, u);
    if (rainbow != 0)
        hsl.y = 1.0;
    return hsl;
}

vec3 YkAnalysisColor(float t, vec3 hsl1, vec3 hsl2, int rainbow, int bands)
{
    return YkHSL2RGB(YkAnalysisHSL(t, hsl1, hsl2, rainbow, bands));
}

// An analysis colour as the library sends it, hue in degrees, with the hue
// in 0 .. 1 as the functions above take it.
vec3 YkAnalysisHue(vec3 hsl)
{
    return vec3(hsl.x / 360.0, hsl.y, hsl.z);
}

// The colour of t between two colours whose lightness arrives halved: the
// light (0 .. 1) brings it back to the full value on faces turned to it;
// unlit, the full value everywhere.
vec3 YkAnalysisLit(float t, vec3 hsl1, vec3 hsl2, int rainbow, int bands, int lightOn, float light)
{
    vec3 hsl = YkAnalysisHSL(t, YkAnalysisHue(hsl1), YkAnalysisHue(hsl2), rainbow, bands);
    hsl.z *= lightOn != 0 ? 1.0 + clamp(light, 0.0, 1.0) : 2.0;
    return YkHSL2RGB(hsl);
}

// 1 on the contour lines between bands (the line width in units of t), else 0.
float YkAnalysisContour(float t, int bands, float width)
{
    if (bands <= 0)
        return 0.0;
    float f = fract(clamp(t, 0.0, 1.0) * float(bands));
    float w = width * float(bands);
    return (f < w || f > 1.0 - w) ? 1.0 : 0.0;
}
