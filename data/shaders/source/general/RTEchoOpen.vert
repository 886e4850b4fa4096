// Faces drawn against the view depth map of an earlier off-screen pass.
attribute vec4 ykaPosition;
attribute vec3 ykaNormal;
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
// Position in the clip space of the depth pass.
varying vec4 ykvDepthPosition;
uniform mat4 ykuRTEModelViewMat;

void YkLtVertex(vec3 ecVertex, vec3 ecNormal, out vec3 frontDiffuse, out vec3 frontSpecular,
                out vec3 backDiffuse, out vec3 backSpecular);

void main()
{
    ykvEyePosition = (ykuModelViewMat * ykaPosition).xyz;
    ykvEyeNormal = (ykuModelViewMat * vec4(ykaNormal, 0.0)).xyz;
    ykvWorldPosition = (ykuModelMat * ykaPosition).xyz;
    YkLtVertex(ykvEyePosition, ykvEyeNormal, ykvFrontDiffuse, ykvFrontSpecular, ykvBackDiffuse, ykvBackSpecular);
    ykvDepthPosition = ykuRTEModelViewMat * ykaPosition;
    gl_Position = ykuProjModelViewMat * ykaPosition;
}
