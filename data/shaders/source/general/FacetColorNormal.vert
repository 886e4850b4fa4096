// Facets from the fixed-function arrays, coloured by their world normal.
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
varying vec3 ykvWorldNormal;

void YkLtVertex(vec3 ecVertex, vec3 ecNormal, out vec3 frontDiffuse, out vec3 frontSpecular,
                out vec3 backDiffuse, out vec3 backSpecular);

void main()
{
    ykvEyePosition = (ykuModelViewMat * gl_Vertex).xyz;
    ykvEyeNormal = (ykuModelViewMat * vec4(gl_Normal, 0.0)).xyz;
    ykvWorldPosition = (ykuModelMat * gl_Vertex).xyz;
    YkLtVertex(ykvEyePosition, ykvEyeNormal, ykvFrontDiffuse, ykvFrontSpecular, ykvBackDiffuse, ykvBackSpecular);
    ykvWorldNormal = (ykuModelMat * vec4(gl_Normal, 0.0)).xyz;
    gl_Position = ykuProjModelViewMat * gl_Vertex;
}
