// The identifier as its vertices encoded it, unlit, so that it reads back
// exactly.
varying vec3 ykvIdentifier;

void main()
{
    gl_FragColor = vec4(ykvIdentifier, 1.0);
}
