// Next layer: only what lies in front of the previous layer ("ykuMap",
// window-sized) is kept; blending by maximum keeps the farthest of it.
uniform sampler2D ykuMap;
uniform float ykuWidth;
uniform float ykuHeight;

void main()
{
    vec2 uv = gl_FragCoord.xy / vec2(max(ykuWidth, 1.0), max(ykuHeight, 1.0));
    float previous = texture2D(ykuMap, uv).r;
    if (gl_FragCoord.z >= previous - 1.0e-6)
        discard;
    gl_FragColor = vec4(gl_FragCoord.z);
}
