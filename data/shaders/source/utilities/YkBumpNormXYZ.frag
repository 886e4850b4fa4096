// Tangent-space normal from a three-channel normal map stored as 0 .. 1;
// strength 0 gives the unperturbed normal, 1 the map's.
vec3 YkBumpNormXYZ(vec3 texel, float strength)
{
    vec3 n = texel * 2.0 - 1.0;
    if (dot(n, n) < 1e-12)
        return vec3(0.0, 0.0, 1.0);
    return normalize(mix(vec3(0.0, 0.0, 1.0), normalize(n), clamp(strength, 0.0, 1.0)));
}
