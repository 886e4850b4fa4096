// Surface offset against the top depth map.
uniform mat4 ykuProjModelViewMat;

void main()
{
    gl_Position = ykuProjModelViewMat * gl_Vertex;
}
