// Wall thickness analysis: thin walls in colour 1, thick ones in colour 2.
// Until the host has computed the thickness (state 0) the faces are grey.
uniform float ykuMinThickness;
uniform float ykuMaxThickness;
uniform int ykuThicknessState;
uniform vec3 ykuColor1;
uniform vec3 ykuColor2;
uniform int ykuLightOn;
uniform int ykuRainbow;
uniform int ykuContour;
uniform int ykuBands;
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
    float light = gl_FrontFacing ? ykvFrontDiffuse.x : ykvBackDiffuse.x;
    if (ykuThicknessState == 0) {
        gl_FragColor = vec4(vec3(0.5 * (ykuLightOn != 0 ? light : 1.0)), 1.0);
        return;
    }
    float range = ykuMaxThickness - ykuMinThickness;
    float t = range != 0.0 ? (ykvValue - ykuMinThickness) / range : 0.5;
    vec3 color = YkAnalysisLit(t, ykuColor1, ykuColor2, ykuRainbow, ykuBands, ykuLightOn, light);
    if (ykuContour != 0 && YkAnalysisContour(t, ykuBands, 0.05 / float(max(ykuBands, 1))) > 0.0)
        color = vec3(0.0);
    gl_FragColor = vec4(color, 1.0);
}
