// Drop shadow: the saved shadow image laid on its quad. The image holds the
// model dark on white; white must let what lies behind show, so the
// darkness becomes the coverage of a black shadow.
bool YkClipped(vec3 worldPosition);
varying vec3 ykvWorldPosition;
uniform sampler2D ykuColorMap;
varying vec2 ykvTexCoord;

void main()
{
    if (YkClipped(ykvWorldPosition))
        discard;
    vec4 texel = texture2D(ykuColorMap, ykvTexCoord);
    float cover = 1.0 - dot(texel.rgb, vec3(0.299, 0.587, 0.114));
    gl_FragColor = vec4(0.0, 0.0, 0.0, cover);
}
