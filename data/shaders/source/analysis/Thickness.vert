// Wall thickness analysis: the thickness that the buffers carry per vertex.
attribute vec4 ykaPosition;
attribute vec3 ykaNormal;
attribute float ykaThickness;
uniform mat4 ykuModelViewMat;
uniform mat4 ykuProjModelViewMat;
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
    ykvValue = ykaThickness;
    ykvPosition = ykaPosition.xyz;
    gl_Position = ykuProjModelViewMat * ykaPosition;
}
