// The shadow quad under the model.
attribute vec4 ykaPosition;
attribute vec2 ykaTexCoord;
uniform mat4 ykuProjModelViewMat;
uniform mat4 ykuModelMat;
// Places the unit square the quad is drawn from.
uniform mat4 ykuTextureMat;
varying vec3 ykvWorldPosition;
varying vec2 ykvTexCoord;

void main()
{
    ykvWorldPosition = (ykuModelMat * ykuTextureMat * ykaPosition).xyz;
    ykvTexCoord = ykaTexCoord.st;
    gl_Position = ykuProjModelViewMat * ykaPosition;
}
