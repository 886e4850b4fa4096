// Silhouette lines of a smooth mesh: on each triangle, the segment where the
// interpolated normal turns from facing the eye to facing away.
// Inputs from the vertex stage, in eye space.
layout(triangles) in;
layout(line_strip, max_vertices = 2) out;

in vec3 ykvEyePosition[];
in vec3 ykvEyeNormal[];
in vec3 ykvWorldPosition[];
out vec3 ykgWorldPosition;

float YkFacing(int i)
{
    return dot(normalize(ykvEyeNormal[i]), normalize(-ykvEyePosition[i]));
}

void YkEmitCrossing(int a, int b, float da, float db)
{
    float t = da / (da - db);
    gl_Position = mix(gl_in[a].gl_Position, gl_in[b].gl_Position, t);
    ykgWorldPosition = mix(ykvWorldPosition[a], ykvWorldPosition[b], t);
    EmitVertex();
}

void main()
{
    float d[3];
    for (int i = 0; i < 3; ++i)
        d[i] = YkFacing(i);
    int emitted = 0;
    for (int i = 0; i < 3; ++i) {
        int j = (i + 1) % 3;
        // Each edge whose ends face opposite ways holds one end of the line.
        if ((d[i] < 0.0) != (d[j] < 0.0) && emitted < 2) {
            YkEmitCrossing(i, j, d[i], d[j]);
            ++emitted;
        }
    }
    if (emitted == 2)
        EndPrimitive();
}
