// Undercut display: world positions for the depth tests, eye normals.
uniform mat4 ykuProjModelViewMat;
varying vec3 ykvWorldPosition;
varying vec3 ykvWorldNormal;
varying vec3 ykvEyeNormal;

void main()
{
    ykvWorldPosition = gl_Vertex.xyz;
    ykvWorldNormal = gl_Normal;
    ykvEyeNormal = gl_NormalMatrix * gl_Normal;
    gl_Position = ykuProjModelViewMat * gl_Vertex;
}
