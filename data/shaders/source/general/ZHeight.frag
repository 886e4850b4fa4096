// Z-height between the view planes: the window depth runs from the front plane (0) to the back
// plane (1) of the active view, so the height is read between them.
uniform float ykuFront;
uniform float ykuBack;

void main()
{
    gl_FragColor = vec4(mix(ykuFront, ykuBack, gl_FragCoord.z));
}
