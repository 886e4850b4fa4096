// The window depth, for the undercut display's two depth targets.
void main()
{
    gl_FragColor = vec4(gl_FragCoord.z);
}
