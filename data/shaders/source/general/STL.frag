// Flat-shaded meshes: each side lit by the eye light through its face
// normal.
uniform vec3 ykuColor;
uniform vec3 ykuBackColor;
uniform vec3 ykuSpecularColor;
uniform float ykuShininess;
uniform float ykuAlpha;
uniform float ykuEmission;
varying vec3 ykgEyePosition;
varying vec3 ykgEyeNormal;
varying vec3 ykgWorldPosition;

bool YkClipped(vec3 worldPosition);
vec4 YkLtFragment(vec3 ecVertex, vec3 ecNormal, vec3 diffuse, vec3 specular, vec3 color, vec3 specularColor,
                  float emission, float alpha);

void main()
{
    if (YkClipped(ykgWorldPosition))
        discard;
    vec3 n = normalize(gl_FrontFacing ? ykgEyeNormal : -ykgEyeNormal);
    vec3 l = normalize(vec3(-0.19245, 0.19245, 0.96225));
    float nl = max(dot(n, l), 0.0);
    float nh = max(dot(n, normalize(l + vec3(0.0, 0.0, 1.0))), 0.0);
    vec3 specular = nl > 0.0 && nh > 0.0 ? vec3(pow(nh, max(ykuShininess, 0.0))) : vec3(0.0);
    gl_FragColor = YkLtFragment(ykgEyePosition, n, vec3(nl), specular, gl_FrontFacing ? ykuColor : ykuBackColor,
                                ykuSpecularColor, ykuEmission, ykuAlpha);
}
