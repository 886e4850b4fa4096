// The three edges of each triangle as a closed line strip.
layout(triangles) in;
layout(line_strip, max_vertices = 4) out;

in vec3 ykvWorldPosition[];
out vec3 ykgWorldPosition;

void main()
{
    for (int i = 0; i < 4; ++i) {
        int k = i % 3;
        gl_Position = gl_in[k].gl_Position;
        ykgWorldPosition = ykvWorldPosition[k];
        EmitVertex();
    }
    EndPrimitive();
}
