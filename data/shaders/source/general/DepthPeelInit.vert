// First depth layer of the render-texture echo.
uniform mat4 ykuProjModelViewMat;

void main()
{
    gl_Position = ykuProjModelViewMat * gl_Vertex;
}
