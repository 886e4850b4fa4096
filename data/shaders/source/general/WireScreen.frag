// Screen wires in the wire colour.
uniform vec3 ykuColor;

void main()
{
    gl_FragColor = vec4(ykuColor, 1.0);
}
