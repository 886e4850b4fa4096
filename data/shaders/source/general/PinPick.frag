// Pins in the pick colour their caller set, unlit, so that the colour
// reads back exactly.
uniform vec3 ykuColor;

void main()
{
    gl_FragColor = vec4(ykuColor, 1.0);
}
