// An orthonormal frame whose third column is the unit normal; the first two
// columns are the tangent and bitangent that bump maps are read in.
mat3 YkNormalFrame(vec3 normal)
{
    vec3 n = normalize(normal);
    vec3 helper = abs(n.x) < 0.9 ? vec3(1.0, 0.0, 0.0) : vec3(0.0, 1.0, 0.0);
    vec3 t = normalize(cross(helper, n));
    vec3 b = cross(n, t);
    return mat3(t, b, n);
}

// The frame built from a given tangent, made orthogonal to the normal.
mat3 YkNormalFrameTangent(vec3 normal, vec3 tangent)
{
    vec3 n = normalize(normal);
    vec3 t = tangent - n * dot(n, tangent);
    if (dot(t, t) < 1e-12)
        return YkNormalFrame(n);
    t = normalize(t);
    return mat3(t, cross(n, t), n);
}
