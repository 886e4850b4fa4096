// Silhouettes of the face buffers: the geometry stage finds them.
attribute vec4 ykaPosition;
attribute vec3 ykaNormal;
uniform mat4 ykuModelMat;
uniform mat4 ykuModelViewMat;
uniform mat4 ykuProjModelViewMat;
varying vec3 ykvEyePosition;
varying vec3 ykvEyeNormal;
varying vec3 ykvWorldPosition;

void main()
{
    ykvEyePosition = (ykuModelViewMat * ykaPosition).xyz;
    ykvEyeNormal = (ykuModelViewMat * vec4(ykaNormal, 0.0)).xyz;
    ykvWorldPosition = (ykuModelMat * ykaPosition).xyz;
    gl_Position = ykuProjModelViewMat * ykaPosition;
}
