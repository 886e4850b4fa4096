// Pre-highlighted faces: lit by the eye light only.
attribute vec4 ykaPosition;
attribute vec3 ykaNormal;
// The colour map's coordinates, for the texture highlight.
attribute vec2 ykaTexCoord;
uniform mat4 ykuModelMat;
uniform mat4 ykuModelViewMat;
uniform mat4 ykuProjModelViewMat;
varying vec3 ykvEyePosition;
varying vec3 ykvEyeNormal;
varying vec3 ykvWorldPosition;
varying vec3 ykvFrontDiffuse;
varying vec3 ykvFrontSpecular;
varying vec3 ykvBackDiffuse;
varying vec3 ykvBackSpecular;
varying vec2 ykvTexCoord;

void YkLtVertex(vec3 ecVertex, vec3 ecNormal, out vec3 frontDiffuse, out vec3 frontSpecular,
                out vec3 backDiffuse, out vec3 backSpecular);

void main()
{
    ykvEyePosition = (ykuModelViewMat * ykaPosition).xyz;
    ykvEyeNormal = (ykuModelViewMat * vec4(ykaNormal, 0.0)).xyz;
    ykvWorldPosition = (ykuModelMat * ykaPosition).xyz;
    YkLtVertex(ykvEyePosition, ykvEyeNormal, ykvFrontDiffuse, ykvFrontSpecular, ykvBackDiffuse, ykvBackSpecular);
    ykvTexCoord = ykaTexCoord.st;
    gl_Position = ykuProjModelViewMat * ykaPosition;
}
