#version 110
// Triangle meshes without normals: the geometry stage gives each triangle
// its face normal.
uniform mat4 ykuModelMat;
uniform mat4 ykuModelViewMat;
uniform mat4 ykuProjModelViewMat;
varying vec3 ykvEyePosition;
varying vec3 ykvWorldPosition;

void main()
{
    ykvEyePosition = (ykuModelViewMat * gl_Vertex).xyz;
    ykvWorldPosition = (ykuModelMat * gl_Vertex).xyz;
    gl_Position = ykuProjModelViewMat * gl_Vertex;
}
