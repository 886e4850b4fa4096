// Isophote and draft analysis. Draft (kind 5): the cosine c between the
// normal and the pull direction against the sines of the draft angles:
// colour 1 at or beyond the draft on the positive side, 2 on the negative
// side, 3 and 4 under the draft on either side; within the vertical zone
// (from the lower to the upper limit angle) colour 6 on the positive side
// (up to the upper limit), 7 on the negative side (down to the lower) and 5
// for faces that are vertical. Other kinds: the angle from colour 1 (along
// the direction) to colour 2 (against it), in bands, with isophote lines. A
// colour that is not shown leaves its faces grey.
uniform vec3 ykuDirection;
uniform float ykuAngle;
uniform float ykuAngleUp;
uniform float ykuAngleDown;
uniform vec3 ykuColor1;
uniform vec3 ykuColor2;
uniform vec3 ykuColor3;
uniform vec3 ykuColor4;
uniform vec3 ykuColor5;
uniform vec3 ykuColor6;
uniform vec3 ykuColor7;
uniform int ykuColorShow1;
uniform int ykuColorShow2;
uniform int ykuColorShow3;
uniform int ykuColorShow4;
uniform int ykuColorShow5;
uniform int ykuColorShow6;
uniform int ykuColorShow7;
uniform int ykuLightOn;
uniform int ykuRainbow;
uniform int ykuContour;
uniform int ykuBands;
uniform int ykuAnalzType;
varying vec3 ykvNormal;
varying vec3 ykvPosition;
varying vec3 ykvFrontDiffuse;
varying vec3 ykvBackDiffuse;

bool YkClipped(vec3 worldPosition);
vec3 YkHSL2RGB(vec3 hsl);
vec3 YkAnalysisHue(vec3 hsl);
vec3 YkAnalysisColor(float t, vec3 hsl1, vec3 hsl2, int rainbow, int bands);
float YkAnalysisContour(float t, int bands, float width);

vec3 YkShown(int show, vec3 hsl)
{
    return show != 0 ? YkHSL2RGB(YkAnalysisHue(hsl)) : vec3(0.6);
}

// Cosines this near 0 are vertical faces (about 0.0006 degrees of draft).
const float kVertical = 1e-5;

vec3 YkDraftColor(float c)
{
    if (c >= ykuAngle)
        return YkShown(ykuColorShow1, ykuColor1);
    if (c <= -ykuAngle)
        return YkShown(ykuColorShow2, ykuColor2);
    if (c >= ykuAngleUp)
        return YkShown(ykuColorShow3, ykuColor3);
    if (c <= -ykuAngleDown)
        return YkShown(ykuColorShow4, ykuColor4);
    if (c > kVertical)
        return YkShown(ykuColorShow6, ykuColor6);
    if (c < -kVertical)
        return YkShown(ykuColorShow7, ykuColor7);
    return YkShown(ykuColorShow5, ykuColor5);
}

void main()
{
    if (YkClipped(ykvPosition))
        discard;
    vec3 n = normalize(gl_FrontFacing ? ykvNormal : -ykvNormal);
    float c = clamp(dot(n, normalize(ykuDirection)), -1.0, 1.0);
    vec3 color;
    if (ykuAnalzType == 5) {
        color = YkDraftColor(c);
    } else {
        float t = acos(c) / 3.14159265;
        color = YkAnalysisColor(t, YkAnalysisHue(ykuColor1), YkAnalysisHue(ykuColor2), ykuRainbow, ykuBands);
        if (ykuContour != 0 && YkAnalysisContour(t, ykuBands, 0.05 / float(max(ykuBands, 1))) > 0.0)
            color = vec3(0.0);
    }
    if (ykuLightOn != 0)
        color *= 0.5 + 0.5 * (gl_FrontFacing ? ykvFrontDiffuse : ykvBackDiffuse);
    gl_FragColor = vec4(color, 1.0);
}
