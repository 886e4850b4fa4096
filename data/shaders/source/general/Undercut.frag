// Undercut display: a point hidden from the top and from the bottom (it lies
// behind both depth maps taken along the direction) is undercut; the others
// are coloured by the way their normal faces the direction.
uniform mat4 ykuUndercutMatTop;
uniform mat4 ykuUndercutMatBottom;
uniform sampler2D ykuUndercutDepthTop;
uniform sampler2D ykuUndercutDepthBottom;
uniform vec3 ykuUndercutColor;
uniform vec3 ykuUndercutColorTop;
uniform vec3 ykuUndercutColorBottom;
uniform vec3 ykuUndercutColorVertical;
uniform vec3 ykuUndercutDir;
uniform int ykuUndercutUseColor;
uniform int ykuUndercutUseColorTop;
uniform int ykuUndercutUseColorBottom;
uniform int ykuUndercutUseColorVertical;
uniform int ykuUndercutUseNegDir;
varying vec3 ykvWorldPosition;
varying vec3 ykvWorldNormal;
varying vec3 ykvEyeNormal;

// True when the point lies behind what the depth map saw from its side.
bool YkHidden(mat4 toMap, sampler2D map, vec3 p)
{
    vec4 c = toMap * vec4(p, 1.0);
    vec3 w = c.xyz / c.w * 0.5 + 0.5;
    if (any(lessThan(w.xy, vec2(0.0))) || any(greaterThan(w.xy, vec2(1.0))))
        return false;
    return w.z > texture2D(map, w.xy).r + 1.0e-3;
}

void main()
{
    vec3 dir = normalize(ykuUndercutDir);
    if (ykuUndercutUseNegDir != 0 && dot(ykvWorldNormal, dir) < 0.0)
        dir = -dir;
    float facing = dot(normalize(ykvWorldNormal), dir);
    vec3 color = vec3(0.8);
    if (ykuUndercutUseColorVertical != 0 && abs(facing) < 0.01)
        color = ykuUndercutColorVertical;
    else if (ykuUndercutUseColorTop != 0 && facing > 0.0)
        color = ykuUndercutColorTop;
    else if (ykuUndercutUseColorBottom != 0 && facing < 0.0)
        color = ykuUndercutColorBottom;
    if (ykuUndercutUseColor != 0 && YkHidden(ykuUndercutMatTop, ykuUndercutDepthTop, ykvWorldPosition)
        && YkHidden(ykuUndercutMatBottom, ykuUndercutDepthBottom, ykvWorldPosition))
        color = ykuUndercutColor;
    float light = 0.3 + 0.7 * abs(normalize(ykvEyeNormal).z);
    gl_FragColor = vec4(color * light, 1.0);
}
