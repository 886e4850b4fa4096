// The colour legend, unlit: the scale from colour 1 to colour 2 in its bands
// and lines; for draft (kind 5) the five zones of the draft colours over
// -90 to 90 degrees, by the draft angle and the vertical zone's limits.
uniform vec3 ykuColor1;
uniform vec3 ykuColor2;
uniform vec3 ykuColor3;
uniform vec3 ykuColor4;
uniform vec3 ykuColor5;
uniform float ykuAngle;
uniform float ykuAngleUp;
uniform float ykuAngleDown;
uniform int ykuRainbow;
uniform int ykuContour;
uniform int ykuBands;
uniform int ykuAnalzType;
varying float ykvValue;
varying vec3 ykvPosition;

bool YkClipped(vec3 worldPosition);
vec3 YkHSL2RGB(vec3 hsl);
vec3 YkAnalysisHue(vec3 hsl);
vec3 YkAnalysisColor(float t, vec3 hsl1, vec3 hsl2, int rainbow, int bands);
float YkAnalysisContour(float t, int bands, float width);

vec3 YkDraftZone(float degrees)
{
    float draft = abs(ykuAngle);
    if (degrees >= draft)
        return ykuColor1;
    if (degrees <= -draft)
        return ykuColor2;
    if (degrees >= ykuAngleUp)
        return ykuColor3;
    if (degrees <= ykuAngleDown)
        return ykuColor4;
    return ykuColor5;
}

void main()
{
    if (YkClipped(ykvPosition))
        discard;
    float t = clamp(ykvValue, 0.0, 1.0);
    vec3 color;
    if (ykuAnalzType == 5) {
        color = YkHSL2RGB(YkAnalysisHue(YkDraftZone(mix(-90.0, 90.0, t))));
    } else {
        color = YkAnalysisColor(t, YkAnalysisHue(ykuColor1), YkAnalysisHue(ykuColor2), ykuRainbow, ykuBands);
        if (ykuContour != 0 && YkAnalysisContour(t, ykuBands, 0.05 / float(max(ykuBands, 1))) > 0.0)
            color = vec3(0.0);
    }
    gl_FragColor = vec4(color, 1.0);
}
