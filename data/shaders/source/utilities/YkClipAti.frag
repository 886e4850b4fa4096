// Clipping switched off in the shaders: the section is left to the fixed
// clip planes and stencil passes. Same interface as the other clip stages.
bool YkClipped(vec3 worldPosition)
{
    return false;
}
