// A metal finish from a row of the built-in metal table: the base colour
// lit diffusely, highlights in the second colour, and a reflection of a
// bright sky over a dark ground whose strength follows Schlick's Fresnel
// term for the metal's refraction index.
uniform vec3 ykuMetalColor;      // color1
uniform vec3 ykuMetalHighlight;  // color2
uniform float ykuDiffuse;        // value1
uniform float ykuReflection;     // value5, percent
uniform float ykuIndex;          // value6
uniform float ykuAlpha;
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

void main()
{
    if (YkClipped(ykvWorldPosition))
        discard;
    vec3 n = normalize(gl_FrontFacing ? ykvEyeNormal : -ykvEyeNormal);
    vec3 diffuse = gl_FrontFacing ? ykvFrontDiffuse : ykvBackDiffuse;
    vec3 specular = gl_FrontFacing ? ykvFrontSpecular : ykvBackSpecular;
    vec4 lit = YkLtFragment(ykvEyePosition, n, diffuse, specular, ykuMetalColor * ykuDiffuse, ykuMetalHighlight, 0.0,
                            ykuAlpha);
    vec3 view = normalize(-ykvEyePosition);
    vec3 r = reflect(-view, n);
    float f0 = pow((ykuIndex - 1.0) / (ykuIndex + 1.0), 2.0);
    float fresnel = f0 + (1.0 - f0) * pow(1.0 - max(dot(n, view), 0.0), 5.0);
    vec3 sky = mix(ykuMetalColor * 0.3, ykuMetalHighlight, 0.5 + 0.5 * r.y);
    float amount = clamp(fresnel * ykuReflection / 100.0, 0.0, 1.0);
    gl_FragColor = YkRTEcho(vec4(mix(lit.rgb, sky, amount), lit.a), gl_FragCoord.z);
}
