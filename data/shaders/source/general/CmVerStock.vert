// Machining stock: world positions against its placement and limits.
uniform mat4 ykuProjModelViewMat;
uniform mat4 ykuModelMat;
varying vec3 ykvWorldPosition;
varying vec3 ykvEyeNormal;

void main()
{
    ykvWorldPosition = (ykuModelMat * gl_Vertex).xyz;
    ykvEyeNormal = gl_NormalMatrix * gl_Normal;
    gl_Position = ykuProjModelViewMat * gl_Vertex;
}
