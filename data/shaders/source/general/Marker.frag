// Solid markers in the colour their caller set.
uniform vec3 ykuColor;
varying vec3 ykvEyePosition;
varying vec3 ykvEyeNormal;
varying vec3 ykvWorldPosition;
varying vec3 ykvFrontDiffuse;
varying vec3 ykvFrontSpecular;
varying vec3 ykvBackDiffuse;
varying vec3 ykvBackSpecular;

bool YkClipped(vec3 worldPosition);
vec4 YkLtFragment(vec3 ecVertex, vec3 ecNormal, vec3 diffuse, vec3 specular, vec3 color, vec3 specularColor,
                  float emission, float alpha);

void main()
{
    if (YkClipped(ykvWorldPosition))
        discard;
    if (gl_FrontFacing)
        gl_FragColor = YkLtFragment(ykvEyePosition, ykvEyeNormal, ykvFrontDiffuse, ykvFrontSpecular, ykuColor,
                                    vec3(0.0), 0.0, 1.0);
    else
        gl_FragColor = YkLtFragment(ykvEyePosition, -ykvEyeNormal, ykvBackDiffuse, ykvBackSpecular, ykuColor,
                                    vec3(0.0), 0.0, 1.0);
}
