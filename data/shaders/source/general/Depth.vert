// Quad over a depth map and its colour map.
uniform mat4 ykuProjModelViewMat;
varying vec2 ykvTexCoord;

void main()
{
    ykvTexCoord = gl_MultiTexCoord0.st;
    gl_Position = ykuProjModelViewMat * gl_Vertex;
}
