// Wires given in window pixels; ykuModelMat maps the viewport to -1..1.
uniform mat4 ykuModelMat;

void main()
{
    gl_Position = ykuModelMat * gl_Vertex;
}
