// Glyph solids: one colour on both sides, no clipping.
uniform vec3 ykuColor;
uniform vec3 ykuSpecularColor;
uniform float ykuAlpha;
uniform float ykuEmission;
varying vec3 ykvEyePosition;
varying vec3 ykvEyeNormal;
varying vec3 ykvFrontDiffuse;
varying vec3 ykvFrontSpecular;
varying vec3 ykvBackDiffuse;
varying vec3 ykvBackSpecular;

vec4 YkLtFragment(vec3 ecVertex, vec3 ecNormal, vec3 diffuse, vec3 specular, vec3 color, vec3 specularColor,
                  float emission, float alpha);

void main()
{
    if (gl_FrontFacing)
        gl_FragColor = YkLtFragment(ykvEyePosition, ykvEyeNormal, ykvFrontDiffuse, ykvFrontSpecular, ykuColor,
                                    ykuSpecularColor, ykuEmission, ykuAlpha);
    else
        gl_FragColor = YkLtFragment(ykvEyePosition, -ykvEyeNormal, ykvBackDiffuse, ykvBackSpecular, ykuColor,
                                    ykuSpecularColor, ykuEmission, ykuAlpha);
}
