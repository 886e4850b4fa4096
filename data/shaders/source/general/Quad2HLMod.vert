// Hidden-line modulation quad over the view. ykuModelMat maps window pixels to clip space;
// the texture coordinates run 0 to 1 across the quad.
attribute vec4 ykaPosition;
attribute vec2 ykaTexCoord;
uniform mat4 ykuModelMat;
varying vec2 ykvTexCoord;

void main()
{
    ykvTexCoord = ykaTexCoord.st;
    gl_Position = ykuModelMat * ykaPosition;
}
