// Hue, saturation and lightness, each 0 to 1, to RGB.
float YkHue2RGB(float p, float q, float h)
{
    h = fract(h);
    if (h < 1.0 / 6.0)
        return p + (q - p) * 6.0 * h;
    if (h < 0.5)
        return q;
    if (h < 2.0 / 3.0)
        return p + (q - p) * (2.0 / 3.0 - h) * 6.0;
    return p;
}

vec3 YkHSL2RGB(vec3 hsl)
{
    float s = clamp(hsl.y, 0.0, 1.0);
    float l = clamp(hsl.z, 0.0, 1.0);
    if (s <= 0.0)
        return vec3(l);
    float q = l < 0.5 ? l * (1.0 + s) : l + s - l * s;
    float p = 2.0 * l - q;
    return vec3(YkHue2RGB(p, q, hsl.x + 1.0 / 3.0),
                YkHue2RGB(p, q, hsl.x),
                YkHue2RGB(p, q, hsl.x - 1.0 / 3.0));
}
