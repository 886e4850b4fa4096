// Sphere-map texture coordinates of an environment map from the eye-space
// position and unit normal, as fixed-function GL_SPHERE_MAP makes them.
vec2 YkEnvSTSph(vec3 eyePosition, vec3 eyeNormal)
{
    vec3 u = normalize(eyePosition);
    vec3 r = reflect(u, normalize(eyeNormal));
    r.z += 1.0;
    float m = 2.0 * sqrt(dot(r, r));
    return m > 0.0 ? r.xy / m + 0.5 : vec2(0.5);
}
