// Render-texture echo: the tool's and the base's depth layers, captured in
// window space, decide whether a fragment lies inside the tool. Tool layers
// pair up as entry and exit depths (1-2, 3-4, 5-6).
uniform int ykuRTEcho;
uniform int ykuRTEchoCombine;
uniform int ykuDynSectClpdMode;
uniform float ykuWidth;
uniform float ykuHeight;
uniform sampler2D ykuDepth1Map;
uniform sampler2D ykuDepth2Map;
uniform sampler2D ykuDepth3Map;
uniform sampler2D ykuDepth4Map;
uniform sampler2D ykuDepth5Map;
uniform sampler2D ykuDepth6Map;
uniform sampler2D ykuDepthBase1Map;
uniform sampler2D ykuDepthBase2Map;
uniform sampler2D ykuDepthBase3Map;
uniform sampler2D ykuDepthBase4Map;
uniform sampler2D ykuDepthBase5Map;
uniform sampler2D ykuDepthBase6Map;

bool YkRTEchoBetween(float z, float entry, float exit)
{
    return entry < 1.0 && z >= entry && z <= exit;
}

// True when the fragment at window depth z lies inside the tool.
bool YkRTEchoInside(float z)
{
    if (ykuRTEcho == 0 || ykuWidth <= 0.0 || ykuHeight <= 0.0)
        return false;
    vec2 uv = gl_FragCoord.xy / vec2(ykuWidth, ykuHeight);
    return YkRTEchoBetween(z, texture2D(ykuDepth1Map, uv).r, texture2D(ykuDepth2Map, uv).r)
        || YkRTEchoBetween(z, texture2D(ykuDepth3Map, uv).r, texture2D(ykuDepth4Map, uv).r)
        || YkRTEchoBetween(z, texture2D(ykuDepth5Map, uv).r, texture2D(ykuDepth6Map, uv).r);
}

// True when the fragment is hidden by the base's nearest layer.
bool YkRTEchoBehindBase(float z)
{
    if (ykuRTEcho == 0 || ykuWidth <= 0.0 || ykuHeight <= 0.0)
        return false;
    vec2 uv = gl_FragCoord.xy / vec2(ykuWidth, ykuHeight);
    return z > texture2D(ykuDepthBase1Map, uv).r;
}

// The colour of a fragment at window depth z under the echo; alpha 0 asks
// the caller to discard it. Combine 1 removes what the tool covers, 2
// darkens it and any other mode leaves it.
vec4 YkRTEcho(vec4 color, float z)
{
    if (!YkRTEchoInside(z))
        return color;
    if (ykuRTEchoCombine == 1)
        return vec4(color.rgb, 0.0);
    if (ykuRTEchoCombine == 2)
        return vec4(color.rgb * 0.5, color.a);
    return color;
}
