// The colour legend, unlit: the scale from colour 1 to colour 2 in its bands
// and lines; for draft (kind 5) the zones of the seven draft colours over
// -90 to 90 degrees, by the draft angle and the vertical zone's limits, as
// the isophote shader colours faces. Vertical faces (colour 5) have no width
// on the scale: the legend shows them as a line three pixels wide at 0.
uniform vec3 ykuColor1;
uniform vec3 ykuColor2;
uniform vec3 ykuColor3;
uniform vec3 ykuColor4;
uniform vec3 ykuColor5;
uniform vec3 ykuColor6;
uniform vec3 ykuColor7;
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

// pixel: the degrees one pixel spans, taken where every fragment runs.
vec3 YkDraftZone(float degrees, float pixel)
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
    float vertical = 1.5 * pixel;
    if (degrees > vertical)
        return ykuColor6;
    if (degrees < -vertical)
        return ykuColor7;
    return ykuColor5;
}

void main()
{
    if (YkClipped(ykvPosition))
        discard;
    float t = clamp(ykvValue, 0.0, 1.0);
    float degrees = mix(-90.0, 90.0, t);
    float pixel = fwidth(degrees);
    vec3 color;
    if (ykuAnalzType == 5) {
        color = YkHSL2RGB(YkAnalysisHue(YkDraftZone(degrees, pixel)));
    } else {
        color = YkAnalysisColor(t, YkAnalysisHue(ykuColor1), YkAnalysisHue(ykuColor2), ykuRainbow, ykuBands);
        if (ykuContour != 0 && YkAnalysisContour(t, ykuBands, 0.05 / float(max(ykuBands, 1))) > 0.0)
            color = vec3(0.0);
    }
    gl_FragColor = vec4(color, 1.0);
}
