// Drop shadow: the saved shadow image laid on its quad.
bool YkClipped(vec3 worldPosition);
varying vec3 ykvWorldPosition;
uniform sampler2D ykuColorMap;
varying vec2 ykvTexCoord;

void main()
{
    if (YkClipped(ykvWorldPosition))
        discard;
    gl_FragColor = texture2D(ykuColorMap, ykvTexCoord);
}
