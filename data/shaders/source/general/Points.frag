// Point markers in the wire colour, faded in the hidden passes.
uniform vec3 ykuColor;
uniform float ykuAlpha;

void main()
{
    gl_FragColor = vec4(ykuColor, ykuAlpha);
}
