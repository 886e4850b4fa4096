// Cut lines in the colour their caller set, or in the cut highlight
// colour while the highlight is on and the caller asks for it.
uniform vec3 ykuColor;
uniform int ykuCutHiLight;
uniform vec3 ykuCutHiLightColor;
uniform int ykuCutColorFlag;
varying vec3 ykvWorldPosition;

bool YkClipped(vec3 worldPosition);

void main()
{
    if (YkClipped(ykvWorldPosition))
        discard;
    bool hilite = ykuCutHiLight != 0 && ykuCutColorFlag != 0;
    gl_FragColor = vec4(hilite ? ykuCutHiLightColor : ykuColor, 1.0);
}
