// Pick images of the pin buffers.
attribute vec4 ykaPosition;
uniform mat4 ykuProjModelViewMat;

void main()
{
    gl_Position = ykuProjModelViewMat * ykaPosition;
}
