// Silhouette lines, faded in the hidden passes.
uniform vec3 ykuColor;
uniform float ykuAlpha;
varying vec3 ykgWorldPosition;

bool YkClipped(vec3 worldPosition);

void main()
{
    if (YkClipped(ykgWorldPosition))
        discard;
    gl_FragColor = vec4(ykuColor, ykuAlpha);
}
