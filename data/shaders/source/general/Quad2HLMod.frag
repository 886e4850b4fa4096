// Hidden-line modulation: lays the face depth map of the view into the depth
// buffer, so that lines drawn afterwards behind faces fail the depth test,
// and veils the view where faces are.
uniform sampler2D ykuDepthMap;
varying vec2 ykvTexCoord;

void main()
{
    float depth = texture2D(ykuDepthMap, ykvTexCoord).r;
    if (depth >= 1.0)
        discard;
    gl_FragDepth = depth;
    gl_FragColor = vec4(1.0, 1.0, 1.0, 0.5);
}
