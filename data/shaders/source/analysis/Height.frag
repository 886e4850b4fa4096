// Height analysis: from colour 1 at minus the largest distance to colour 2
// at the largest distance.
uniform float ykuMaxDistance;
uniform vec3 ykuColor1;
uniform vec3 ykuColor2;
uniform int ykuLightOn;
uniform int ykuRainbow;
uniform int ykuContour;
uniform int ykuBands;
uniform float ykuAlpha;
varying float ykvValue;
varying vec3 ykvPosition;
varying vec3 ykvFrontDiffuse;
varying vec3 ykvBackDiffuse;

bool YkClipped(vec3 worldPosition);
vec3 YkAnalysisLit(float t, vec3 hsl1, vec3 hsl2, int rainbow, int bands, int lightOn, float light);
float YkAnalysisContour(float t, int bands, float width);

void main()
{
    if (YkClipped(ykvPosition))
        discard;
    float t = ykuMaxDistance != 0.0 ? 0.5 * (ykvValue / ykuMaxDistance + 1.0) : 0.5;
    float light = gl_FrontFacing ? ykvFrontDiffuse.x : ykvBackDiffuse.x;
    vec3 color = YkAnalysisLit(t, ykuColor1, ykuColor2, ykuRainbow, ykuBands, ykuLightOn, light);
    if (ykuContour != 0 && YkAnalysisContour(t, ykuBands, 0.05 / float(max(ykuBands, 1))) > 0.0)
        color = vec3(0.0);
    gl_FragColor = vec4(color, ykuAlpha);
}
