// Plain screen quad in the face colour.
uniform vec3 ykuColor;
uniform float ykuAlpha;

void main()
{
    gl_FragColor = vec4(ykuColor, ykuAlpha);
}
