// Plain model-space quad in the face colour, cut by the section.
bool YkClipped(vec3 worldPosition);
varying vec3 ykvWorldPosition;
uniform vec3 ykuColor;
uniform float ykuAlpha;

void main()
{
    if (YkClipped(ykvWorldPosition))
        discard;
    gl_FragColor = vec4(ykuColor, ykuAlpha);
}
