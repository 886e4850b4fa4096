// Section clipping against the dynamic section's planes in world space. A
// plane keeps the side where a x + b y + c z + d >= 0. The switches are ints:
// the library queues nothing for bool uniforms.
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

bool YkClipOutside(int on, vec4 plane, vec3 p)
{
    return on != 0 && dot(plane, vec4(p, 1.0)) < 0.0;
}

// True when the point is cut away; the caller discards the fragment.
bool YkClipped(vec3 worldPosition)
{
    // Mode 3 (profile) and the complement leave the clipping to the stencil
    // passes.
    if (ykuClipIsOn == 0 || ykuClipMode == 3 || ykuCompIsExclude != 0)
        return false;
    bool cut = YkClipOutside(ykuClipPlane0IsOn, ykuClipPlane0, worldPosition)
            || YkClipOutside(ykuClipPlane1IsOn, ykuClipPlane1, worldPosition)
            || YkClipOutside(ykuClipPlane2IsOn, ykuClipPlane2, worldPosition);
    // Mode 4 has three free planes only.
    if (ykuClipMode != 4)
        cut = cut || YkClipOutside(ykuClipPlane3IsOn, ykuClipPlane3, worldPosition)
                  || YkClipOutside(ykuClipPlane4IsOn, ykuClipPlane4, worldPosition)
                  || YkClipOutside(ykuClipPlane5IsOn, ykuClipPlane5, worldPosition);
    return cut;
}
