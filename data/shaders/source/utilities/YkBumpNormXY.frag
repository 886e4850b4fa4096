// Tangent-space normal from a two-channel bump map: the x and y slopes stored
// as 0 .. 1, scaled by strength.
vec3 YkBumpNormXY(vec2 texel, float strength)
{
    vec2 slope = (texel * 2.0 - 1.0) * strength;
    return normalize(vec3(-slope, 1.0));
}
