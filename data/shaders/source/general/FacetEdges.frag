// Facet edges in the colour of the current wire attribute.
uniform vec3 ykuColor;
varying vec3 ykgWorldPosition;

bool YkClipped(vec3 worldPosition);

void main()
{
    if (YkClipped(ykgWorldPosition))
        discard;
    gl_FragColor = vec4(ykuColor, 1.0);
}
