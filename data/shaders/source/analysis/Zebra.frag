// Zebra stripes: the stripe map looked up by the sphere-map coordinates of
// the reflected view ray; its dark stripes take the zebra colour, as much
// as the reflection ratio asks, over the lit face.
uniform vec3 ykuZebraColor;
uniform float ykuEnvRatio;
uniform sampler2D ykuEnvMap;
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
vec4 YkLtFragment(vec3 ecVertex, vec3 ecNormal, vec3 diffuse, vec3 specular, vec3 color, vec3 specularColor,
                  float emission, float alpha);

vec2 YkSphereMap(vec3 eyePosition, vec3 normal)
{
    vec3 r = reflect(normalize(eyePosition), normal);
    float m = 2.0 * sqrt(r.x * r.x + r.y * r.y + (r.z + 1.0) * (r.z + 1.0));
    return m > 0.0 ? r.xy / m + 0.5 : vec2(0.5);
}

void main()
{
    if (YkClipped(ykvWorldPosition))
        discard;
    vec3 n = normalize(gl_FrontFacing ? ykvEyeNormal : -ykvEyeNormal);
    vec4 lit = gl_FrontFacing
        ? YkLtFragment(ykvEyePosition, n, ykvFrontDiffuse, ykvFrontSpecular, ykuColor, ykuSpecularColor, ykuEmission,
                       ykuAlpha)
        : YkLtFragment(ykvEyePosition, n, ykvBackDiffuse, ykvBackSpecular, ykuBackColor, ykuSpecularColor,
                       ykuEmission, ykuAlpha);
    vec3 stripe = texture2D(ykuEnvMap, YkSphereMap(ykvEyePosition, n)).rgb;
    float dark = 1.0 - dot(stripe, vec3(0.299, 0.587, 0.114));
    gl_FragColor = vec4(mix(lit.rgb, ykuZebraColor, clamp(dark * ykuEnvRatio, 0.0, 1.0)), lit.a);
}
