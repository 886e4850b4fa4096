// The colour legend: a strip that the host draws with the first texture
// coordinate running from 0 (the legend's minimum) to 1 (its maximum).
attribute vec4 ykaPosition;
attribute vec3 ykaTexCoord;
uniform mat4 ykuProjModelViewMat;
varying float ykvValue;
varying vec3 ykvPosition;

void main()
{
    ykvValue = ykaTexCoord.x;
    ykvPosition = ykaPosition.xyz;
    gl_Position = ykuProjModelViewMat * ykaPosition;
}
