// Machining stock: stock above the z-height map (stock coordinates from
// its origin; the map covers 0 to the limits in x and y) has been cut away.
uniform vec3 ykuColor;
uniform vec3 ykuBackColor;
uniform vec3 ykuSpecularColor;
uniform float ykuShininess;
uniform float ykuAlpha;
uniform float ykuEmission;
uniform vec3 ykuOrigin;
uniform vec3 ykuLimits;
uniform sampler2D ykuZHeightMap;
varying vec3 ykvWorldPosition;
varying vec3 ykvEyeNormal;

void main()
{
    vec3 local = ykvWorldPosition - ykuOrigin;
    vec2 size = max(abs(ykuLimits.xy), vec2(1.0e-6));
    float height = texture2D(ykuZHeightMap, clamp(local.xy / size, 0.0, 1.0)).r;
    if (local.z > height + 1.0e-4 * max(abs(ykuLimits.z), 1.0))
        discard;
    // A headlight along the view direction.
    vec3 n = normalize(ykvEyeNormal);
    vec3 toEye = vec3(0.0, 0.0, 1.0);
    bool front = dot(n, toEye) >= 0.0;
    if (!front)
        n = -n;
    float diffuse = max(dot(n, toEye), 0.0);
    float specular = pow(max(dot(reflect(-toEye, n), toEye), 0.0), max(ykuShininess, 1.0));
    vec3 color = front ? ykuColor : ykuBackColor;
    vec3 lit = color * (ykuEmission + (1.0 - ykuEmission) * diffuse) + ykuSpecularColor * specular;
    gl_FragColor = vec4(lit, ykuAlpha);
}
