// Facets coloured by their world normal (x red, y green, z blue, each
// from -1 to 1 mapped to 0 to 1), lit by the eye light.
varying vec3 ykvEyePosition;
varying vec3 ykvEyeNormal;
varying vec3 ykvWorldPosition;
varying vec3 ykvFrontDiffuse;
varying vec3 ykvFrontSpecular;
varying vec3 ykvBackDiffuse;
varying vec3 ykvBackSpecular;
varying vec3 ykvWorldNormal;

bool YkClipped(vec3 worldPosition);
vec4 YkLtFragment(vec3 ecVertex, vec3 ecNormal, vec3 diffuse, vec3 specular, vec3 color, vec3 specularColor,
                  float emission, float alpha);

void main()
{
    if (YkClipped(ykvWorldPosition))
        discard;
    vec3 n = ykvWorldNormal;
    vec3 color = dot(n, n) > 0.0 ? normalize(n) * 0.5 + 0.5 : vec3(0.5);
    if (gl_FrontFacing)
        gl_FragColor = YkLtFragment(ykvEyePosition, ykvEyeNormal, ykvFrontDiffuse, ykvFrontSpecular, color,
                                    vec3(0.0), 0.25, 1.0);
    else
        gl_FragColor = YkLtFragment(ykvEyePosition, -ykvEyeNormal, ykvBackDiffuse, ykvBackSpecular, color,
                                    vec3(0.0), 0.25, 1.0);
}
