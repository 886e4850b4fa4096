// The render-texture echo where it is not available: nothing is echoed. Same
// interface as YkRTEcho.
bool YkRTEchoInside(float z)
{
    return false;
}

bool YkRTEchoBehindBase(float z)
{
    return false;
}

vec4 YkRTEcho(vec4 color, float z)
{
    return color;
}
