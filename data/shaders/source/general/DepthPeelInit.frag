// First layer: the window depth of every fragment; blending by maximum
// keeps the farthest.
void main()
{
    gl_FragColor = vec4(gl_FragCoord.z);
}
