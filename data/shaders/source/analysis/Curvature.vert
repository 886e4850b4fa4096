// Curvature analysis: the Gaussian or mean curvature, or the smaller radius,
// of the two principal curvatures that the face buffers carry per vertex.
attribute vec4 ykaPosition;
attribute vec3 ykaNormal;
attribute vec2 ykaCurvature;
uniform mat4 ykuModelViewMat;
uniform mat4 ykuProjModelViewMat;
uniform int ykuAnalysisType;
varying float ykvValue;
varying vec3 ykvPosition;
varying vec3 ykvFrontDiffuse;
varying vec3 ykvBackDiffuse;

void YkLtVertex(vec3 ecVertex, vec3 ecNormal, out vec3 frontDiffuse, out vec3 frontSpecular,
                out vec3 backDiffuse, out vec3 backSpecular);

// Kinds: 1 Gaussian, 3 mean, 4 radius (a flat point has the largest).
float YkCurvatureValue(vec2 k)
{
    if (ykuAnalysisType == 1)
        return k.x * k.y;
    if (ykuAnalysisType == 3)
        return 0.5 * (k.x + k.y);
    float largest = max(abs(k.x), abs(k.y));
    return largest > 0.0 ? 1.0 / largest : 1.0e30;
}

void main()
{
    vec3 frontSpecular;
    vec3 backSpecular;
    YkLtVertex((ykuModelViewMat * ykaPosition).xyz, (ykuModelViewMat * vec4(ykaNormal, 0.0)).xyz,
               ykvFrontDiffuse, frontSpecular, ykvBackDiffuse, backSpecular);
    ykvValue = YkCurvatureValue(ykaCurvature.xy);
    ykvPosition = ykaPosition.xyz;
    gl_Position = ykuProjModelViewMat * ykaPosition;
}
