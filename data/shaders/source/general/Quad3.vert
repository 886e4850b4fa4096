// Plain quad in model space.
uniform mat4 ykuProjModelViewMat;
uniform mat4 ykuModelMat;
varying vec3 ykvWorldPosition;
varying vec2 ykvTexCoord;

void main()
{
    ykvWorldPosition = (ykuModelMat * gl_Vertex).xyz;
    ykvTexCoord = gl_MultiTexCoord0.st;
    gl_Position = ykuProjModelViewMat * gl_Vertex;
}
