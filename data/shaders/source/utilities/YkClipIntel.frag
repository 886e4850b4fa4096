// Section clipping against the dynamic section's planes in world space, in
// the form that avoids short-circuit chains over uniforms: each plane adds
// to a count. A plane keeps the side where a x + b y + c z + d >= 0.
uniform int ykuClipIsOn;
uniform int ykuClipMode;
uniform int ykuCompIsExclude;
uniform int ykuClipPlane0IsOn;
uniform int ykuClipPlane1IsOn;
uniform int ykuClipPlane2IsOn;
uniform int ykuClipPlane3IsOn;
uniform int ykuClipPlane4IsOn;
uniform int ykuClipPlane5IsOn;
uniform vec4 ykuClipPlane0;
uniform vec4 ykuClipPlane1;
uniform vec4 ykuClipPlane2;
uniform vec4 ykuClipPlane3;
uniform vec4 ykuClipPlane4;
uniform vec4 ykuClipPlane5;

float YkClipOutside(int on, vec4 plane, vec3 p)
{
    // 1 where the distance is negative.
    float outside = 1.0 - step(0.0, dot(plane, vec4(p, 1.0)));
    return on != 0 ? outside : 0.0;
}

// True when the point is cut away; the caller discards the fragment.
bool YkClipped(vec3 worldPosition)
{
    if (ykuClipIsOn == 0 || ykuClipMode == 3 || ykuCompIsExclude != 0)
        return false;
    float cut = YkClipOutside(ykuClipPlane0IsOn, ykuClipPlane0, worldPosition);
    cut += YkClipOutside(ykuClipPlane1IsOn, ykuClipPlane1, worldPosition);
    cut += YkClipOutside(ykuClipPlane2IsOn, ykuClipPlane2, worldPosition);
    if (ykuClipMode != 4) {
        cut += YkClipOutside(ykuClipPlane3IsOn, ykuClipPlane3, worldPosition);
        cut += YkClipOutside(ykuClipPlane4IsOn, ykuClipPlane4, worldPosition);
        cut += YkClipOutside(ykuClipPlane5IsOn, ykuClipPlane5, worldPosition);
    }
    return cut > 0.0;
}
