// Verification quad patches: the corners go in model space to the
// tessellation stages, which place and project the points.
varying vec3 ykvWorldPosition;

void main()
{
    ykvWorldPosition = gl_Vertex.xyz;
    gl_Position = gl_Vertex;
}
