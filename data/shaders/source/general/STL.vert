// Triangle meshes without normals: the geometry stage gives each triangle
// its face normal.
attribute vec4 ykaPosition;
uniform mat4 ykuModelMat;
uniform mat4 ykuModelViewMat;
uniform mat4 ykuProjModelViewMat;
varying vec3 ykvEyePosition;
varying vec3 ykvWorldPosition;

void main()
{
    ykvEyePosition = (ykuModelViewMat * ykaPosition).xyz;
    ykvWorldPosition = (ykuModelMat * ykaPosition).xyz;
    gl_Position = ykuProjModelViewMat * ykaPosition;
}
