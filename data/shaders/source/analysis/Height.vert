// Height analysis: the distance of the world point from the origin along
// the direction.
attribute vec4 ykaPosition;
attribute vec3 ykaNormal;
uniform mat4 ykuModelMat;
uniform mat4 ykuModelViewMat;
uniform mat4 ykuProjModelViewMat;
uniform vec3 ykuDirection;
uniform vec3 ykuOrigin;
varying float ykvValue;
varying vec3 ykvPosition;
varying vec3 ykvFrontDiffuse;
varying vec3 ykvBackDiffuse;

void YkLtVertex(vec3 ecVertex, vec3 ecNormal, out vec3 frontDiffuse, out vec3 frontSpecular,
                out vec3 backDiffuse, out vec3 backSpecular);

void main()
{
    vec3 frontSpecular;
    vec3 backSpecular;
    YkLtVertex((ykuModelViewMat * ykaPosition).xyz, (ykuModelViewMat * vec4(ykaNormal, 0.0)).xyz,
               ykvFrontDiffuse, frontSpecular, ykvBackDiffuse, backSpecular);
    ykvPosition = (ykuModelMat * ykaPosition).xyz;
    float size = length(ykuDirection);
    ykvValue = size > 0.0 ? dot(ykvPosition - ykuOrigin, ykuDirection / size) : 0.0;
    gl_Position = ykuProjModelViewMat * ykaPosition;
}
