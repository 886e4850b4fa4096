// Facet normals: the geometry stage draws one line per triangle.
uniform mat4 ykuModelMat;
uniform mat4 ykuModelViewMat;
uniform mat4 ykuProjModelViewMat;
varying vec3 ykvEyePosition;
varying vec3 ykvEyeNormal;
varying vec3 ykvWorldPosition;

void main()
{
    ykvEyePosition = (ykuModelViewMat * gl_Vertex).xyz;
    ykvEyeNormal = (ykuModelViewMat * vec4(gl_Normal, 0.0)).xyz;
    ykvWorldPosition = (ykuModelMat * gl_Vertex).xyz;
    gl_Position = ykuProjModelViewMat * gl_Vertex;
}
