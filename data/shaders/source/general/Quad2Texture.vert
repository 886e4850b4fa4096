// Textured quad in window pixels. ykuModelMat maps window pixels to clip space;
// the texture coordinates run 0 to 1 across the quad.
uniform mat4 ykuModelMat;
varying vec2 ykvTexCoord;

void main()
{
    ykvTexCoord = gl_MultiTexCoord0.st;
    gl_Position = ykuModelMat * gl_Vertex;
}
