// Pre-highlighted faces, lit as the face colours are.
// The highlight of the host's configuration: 0 colour, 1 texture, 2 edge.
// Colour shows the host's highlight colour; texture the bound colour map
// where ykuShowTexture asks for it; edge draws faces only in the silhouette
// passes, which keep the face colour, as does texture without a map.
uniform int ykuHilightMode;
uniform vec3 ykuHilightColor;
uniform int ykuShowTexture;
uniform sampler2D ykuColorMap;
uniform vec3 ykuColor;
uniform vec3 ykuBackColor;
uniform vec3 ykuSpecularColor;
uniform float ykuAlpha;
uniform float ykuEmission;
varying vec3 ykvEyePosition;
varying vec3 ykvEyeNormal;
varying vec3 ykvWorldPosition;
varying vec3 ykvFrontDiffuse;
varying vec3 ykvFrontSpecular;
varying vec3 ykvBackDiffuse;
varying vec3 ykvBackSpecular;
varying vec2 ykvTexCoord;

bool YkClipped(vec3 worldPosition);
vec4 YkRTEcho(vec4 color, float z);
vec4 YkLtFragment(vec3 ecVertex, vec3 ecNormal, vec3 diffuse, vec3 specular, vec3 color, vec3 specularColor,
                  float emission, float alpha);

vec3 YkHiliteColor(vec3 faceColor)
{
    if (ykuHilightMode == 0)
        return ykuHilightColor;
    if (ykuHilightMode == 1 && ykuShowTexture != 0)
        return texture2D(ykuColorMap, ykvTexCoord).rgb;
    return faceColor;
}

// The side facing the viewer, with its own colour and lighting.
vec4 YkFaceColor()
{
    if (gl_FrontFacing)
        return YkLtFragment(ykvEyePosition, ykvEyeNormal, ykvFrontDiffuse, ykvFrontSpecular, YkHiliteColor(ykuColor),
                            ykuSpecularColor, ykuEmission, ykuAlpha);
    return YkLtFragment(ykvEyePosition, -ykvEyeNormal, ykvBackDiffuse, ykvBackSpecular, YkHiliteColor(ykuBackColor),
                        ykuSpecularColor, ykuEmission, ykuAlpha);
}

void main()
{
    if (YkClipped(ykvWorldPosition))
        discard;
    gl_FragColor = YkRTEcho(YkFaceColor(), gl_FragCoord.z);
}
