// A depth map with its colour map: the colour where the map holds depth,
// written at that depth.
uniform sampler2D ykuDepthMap;
uniform sampler2D ykuColorMap;
varying vec2 ykvTexCoord;

void main()
{
    float depth = texture2D(ykuDepthMap, ykvTexCoord).r;
    if (depth >= 1.0)
        discard;
    gl_FragDepth = depth;
    gl_FragColor = texture2D(ykuColorMap, ykvTexCoord);
}
