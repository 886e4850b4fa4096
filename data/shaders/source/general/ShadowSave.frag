// Drop-shadow image: what the model covers, opaque black.
bool YkClipped(vec3 worldPosition);
varying vec3 ykvWorldPosition;

void main()
{
    if (YkClipped(ykvWorldPosition))
        discard;
    gl_FragColor = vec4(0.0, 0.0, 0.0, 1.0);
}
