// Faces drawn against the view depth map: inside the box of the depth pass,
// what lies behind the recorded depth is left out, so that the faces show
// only where they stand open of the recorded scene.
uniform vec3 ykuColor;
uniform vec3 ykuBackColor;
uniform vec3 ykuSpecularColor;
uniform float ykuAlpha;
uniform float ykuEmission;
varying vec3 ykvEyePosition;
varying vec3 ykvEyeNormal;
varying vec3 ykvWorldPosition;
varying vec3 ykvFrontDiffuse;
varying vec3 ykvFrontSpecular;
varying vec3 ykvBackDiffuse;
varying vec3 ykvBackSpecular;
varying vec4 ykvDepthPosition;
uniform sampler2D ykuDepthMap;
uniform float ykuFront;
uniform float ykuBack;
uniform vec3 ykuOrigin;
uniform vec3 ykuLimits;
uniform mat4 ykuRTEModelMat;

bool YkClipped(vec3 worldPosition);
vec4 YkRTEcho(vec4 color, float z);
vec4 YkLtFragment(vec3 ecVertex, vec3 ecNormal, vec3 diffuse, vec3 specular, vec3 color, vec3 specularColor,
                  float emission, float alpha);

// The side facing the viewer, with its own colour and lighting.
vec4 YkFaceColor()
{
    if (gl_FrontFacing)
        return YkLtFragment(ykvEyePosition, ykvEyeNormal, ykvFrontDiffuse, ykvFrontSpecular, ykuColor,
                            ykuSpecularColor, ykuEmission, ykuAlpha);
    return YkLtFragment(ykvEyePosition, -ykvEyeNormal, ykvBackDiffuse, ykvBackSpecular, ykuBackColor,
                        ykuSpecularColor, ykuEmission, ykuAlpha);
}

void main()
{
    if (YkClipped(ykvWorldPosition))
        discard;
    vec3 viewPosition = (ykuRTEModelMat * vec4(ykvWorldPosition, 1.0)).xyz;
    bool inside = all(greaterThanEqual(viewPosition, ykuOrigin)) && all(lessThanEqual(viewPosition, ykuLimits));
    if (inside && ykvDepthPosition.w != 0.0 && ykuBack != ykuFront) {
        vec3 ndc = ykvDepthPosition.xyz / ykvDepthPosition.w;
        float recorded = texture2D(ykuDepthMap, ndc.xy * 0.5 + 0.5).r;
        if (ndc.z * 0.5 + 0.5 > recorded + 1e-4)
            discard;
    }
    gl_FragColor = YkRTEcho(YkFaceColor(), gl_FragCoord.z);
}
