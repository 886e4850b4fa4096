// Surface offset: how far each fragment's z-height lies from the top depth
// map (window-sized) made before, in view units.
uniform float ykuFront;
uniform float ykuBack;
uniform float ykuWidth;
uniform float ykuHeight;
uniform sampler2D ykuZHeightMap;

void main()
{
    vec2 uv = gl_FragCoord.xy / vec2(max(ykuWidth, 1.0), max(ykuHeight, 1.0));
    float top = texture2D(ykuZHeightMap, uv).r;
    float here = mix(ykuFront, ykuBack, gl_FragCoord.z);
    gl_FragColor = vec4(abs(here - top));
}
