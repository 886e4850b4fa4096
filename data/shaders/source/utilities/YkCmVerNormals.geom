// Normals of the tessellated verification surface: each triangle gets its
// face normal in eye space, made from its displaced corners.
layout(triangles) in;
layout(triangle_strip, max_vertices = 3) out;

in vec3 ykvEyePosition[];
in vec3 ykvWorldPosition[];
out vec3 ykgEyePosition;
out vec3 ykgEyeNormal;
out vec3 ykgWorldPosition;

void main()
{
    vec3 n = cross(ykvEyePosition[1] - ykvEyePosition[0], ykvEyePosition[2] - ykvEyePosition[0]);
    n = dot(n, n) > 1e-24 ? normalize(n) : vec3(0.0, 0.0, 1.0);
    for (int i = 0; i < 3; ++i) {
        gl_Position = gl_in[i].gl_Position;
        ykgEyePosition = ykvEyePosition[i];
        ykgEyeNormal = n;
        ykgWorldPosition = ykvWorldPosition[i];
        EmitVertex();
    }
    EndPrimitive();
}
