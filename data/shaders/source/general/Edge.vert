// Edges and outlines from the fixed-function vertex array.
uniform mat4 ykuModelMat;
uniform mat4 ykuProjModelViewMat;
varying vec3 ykvWorldPosition;

void main()
{
    ykvWorldPosition = (ykuModelMat * gl_Vertex).xyz;
    gl_Position = ykuProjModelViewMat * gl_Vertex;
}
