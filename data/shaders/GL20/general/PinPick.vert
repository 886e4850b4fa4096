#version 110
// Pick images of the pin buffers.
uniform mat4 ykuProjModelViewMat;

void main()
{
    gl_Position = ykuProjModelViewMat * gl_Vertex;
}
