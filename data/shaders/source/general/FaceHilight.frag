// Highlighted faces: the highlight colour mottled by the 3D noise texture,
// which repeats ykuScale times per unit of world space; ykuNoiseScale is how
// much the mottling darkens.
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
uniform float ykuAlpha;
uniform float ykuEmission;
uniform sampler3D ykuNoiseMap;
uniform float ykuScale;
uniform float ykuNoiseScale;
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

void main()
{
    if (YkClipped(ykvWorldPosition))
        discard;
    vec4 noise = texture3D(ykuNoiseMap, ykvWorldPosition * ykuScale);
    float mottle = 1.0 - ykuNoiseScale + ykuNoiseScale * (0.5 + 0.5 * (noise.r + noise.g * 0.5));
    vec4 color;
    if (gl_FrontFacing)
        color = YkLtFragment(ykvEyePosition, ykvEyeNormal, ykvFrontDiffuse, vec3(0.0), YkHiliteColor(ykuColor) * mottle,
                             vec3(0.0), ykuEmission, ykuAlpha);
    else
        color = YkLtFragment(ykvEyePosition, -ykvEyeNormal, ykvBackDiffuse, vec3(0.0), YkHiliteColor(ykuBackColor) * mottle,
                             vec3(0.0), ykuEmission, ykuAlpha);
    gl_FragColor = YkRTEcho(color, gl_FragCoord.z);
}
