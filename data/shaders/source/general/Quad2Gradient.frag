// Background gradient: the four corner colours, blended bilinearly across
// the quad (texture coordinate (0, 0) is the bottom left corner).
uniform vec3 ykuColorTopLeft;
uniform vec3 ykuColorTopRight;
uniform vec3 ykuColorBottomLeft;
uniform vec3 ykuColorBottomRight;
varying vec2 ykvTexCoord;

void main()
{
    vec2 t = clamp(ykvTexCoord, 0.0, 1.0);
    vec3 bottom = mix(ykuColorBottomLeft, ykuColorBottomRight, t.x);
    vec3 top = mix(ykuColorTopLeft, ykuColorTopRight, t.x);
    gl_FragColor = vec4(mix(bottom, top, t.y), 1.0);
}
