// Z-height rendering of the verified surface.
uniform mat4 ykuProjModelViewMat;

void main()
{
    gl_Position = ykuProjModelViewMat * gl_Vertex;
}
