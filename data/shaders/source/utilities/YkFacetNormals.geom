// One line per triangle from its centroid along its face normal, of length
// ykuNormalLength in eye-space units.
layout(triangles) in;
layout(line_strip, max_vertices = 2) out;

uniform float ykuNormalLength;

in vec3 ykvEyePosition[];
in vec3 ykvWorldPosition[];
out vec3 ykgWorldPosition;

void main()
{
    vec3 e1 = ykvEyePosition[1] - ykvEyePosition[0];
    vec3 e2 = ykvEyePosition[2] - ykvEyePosition[0];
    vec3 n = cross(e1, e2);
    if (dot(n, n) < 1e-24)
        return;
    n = normalize(n);
    vec3 centre = (ykvEyePosition[0] + ykvEyePosition[1] + ykvEyePosition[2]) / 3.0;
    vec3 worldCentre = (ykvWorldPosition[0] + ykvWorldPosition[1] + ykvWorldPosition[2]) / 3.0;

    gl_Position = gl_ProjectionMatrix * vec4(centre, 1.0);
    ykgWorldPosition = worldCentre;
    EmitVertex();
    gl_Position = gl_ProjectionMatrix * vec4(centre + n * ykuNormalLength, 1.0);
    ykgWorldPosition = worldCentre;
    EmitVertex();
    EndPrimitive();
}
