// Shaded faces: front and back colours, section clipping and the
// render-texture echo.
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

bool YkClipped(vec3 worldPosition);
vec4 YkRTEcho(vec4 color, float z);
vec4 YkLtFragment(vec3 ecVertex, vec3 ecNormal, vec3 diffuse, vec3 specular, vec3 color, vec3 specularColor,
                  float emission, float alpha);

// The side facing the viewer, with its own colour and lighting.
vec4 YkFaceColor()
{
    if (gl_FrontFacing)
        return YkLtFragment(ykvEyePosition, ykvEyeNormal, ykvFrontDiffuse, ykvFrontSpecular, ykuColor,
                            ykuSpecularColor, ykuEmission, ykuAlpha);
    return YkLtFragment(ykvEyePosition, -ykvEyeNormal, ykvBackDiffuse, ykvBackSpecular, ykuBackColor,
                        ykuSpecularColor, ykuEmission, ykuAlpha);
}

void main()
{
    if (YkClipped(ykvWorldPosition))
        discard;
    gl_FragColor = YkRTEcho(YkFaceColor(), gl_FragCoord.z);
}
