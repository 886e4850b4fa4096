// Z-height rendering of the active view.
uniform mat4 ykuProjModelViewMat;

void main()
{
    gl_Position = ykuProjModelViewMat * gl_Vertex;
}
