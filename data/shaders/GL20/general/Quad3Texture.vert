#version 110
// Textured quad in model space.
uniform mat4 ykuProjModelViewMat;
uniform mat4 ykuModelMat;
// Places the unit square the quad is drawn from.
uniform mat4 ykuTextureMat;
varying vec3 ykvWorldPosition;
varying vec2 ykvTexCoord;

void main()
{
    ykvWorldPosition = (ykuModelMat * ykuTextureMat * gl_Vertex).xyz;
    ykvTexCoord = gl_MultiTexCoord0.st;
    gl_Position = ykuProjModelViewMat * gl_Vertex;
}
