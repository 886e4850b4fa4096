// Faces in the align colour, lit by the eye light.
uniform vec3 ykuAlignColor;
uniform float ykuAlpha;
varying vec3 ykvPosition;
varying vec3 ykvFrontDiffuse;
varying vec3 ykvBackDiffuse;

bool YkClipped(vec3 worldPosition);

void main()
{
    if (YkClipped(ykvPosition))
        discard;
    vec3 light = gl_FrontFacing ? ykvFrontDiffuse : ykvBackDiffuse;
    gl_FragColor = vec4(clamp(ykuAlignColor * (0.2 + 0.8 * light), 0.0, 1.0), ykuAlpha);
}
