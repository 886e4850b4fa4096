// Textured screen quad.
uniform vec3 ykuColor;
uniform float ykuAlpha;
uniform sampler2D ykuColorMap;
uniform int ykuTextureType;
uniform vec2 ykuTextureScale;
varying vec2 ykvTexCoord;

// Texture-environment modes by index (0 and 2 decal, 1 blend, 3 modulate,
// 4 replace, 5 replace under a colour key) or by their GL names. Replace
// takes the texel's alpha alone, which already carries the opacity.
vec4 YkTextureCombine(vec4 texel, vec3 color, float alpha)
{
    if (ykuTextureType == 4 || ykuTextureType == 5 || ykuTextureType == 7681)
        return texel;
    if (ykuTextureType == 0 || ykuTextureType == 2 || ykuTextureType == 8449)
        return vec4(mix(color, texel.rgb, texel.a), alpha);
    if (ykuTextureType == 1 || ykuTextureType == 3042)
        return vec4(mix(color, vec3(1.0), texel.rgb), texel.a * alpha);
    return vec4(color * texel.rgb, texel.a * alpha);
}

// An unset scale (0, 0) leaves the coordinates as the quad gives them.
vec2 YkTextureCoord(vec2 st)
{
    return (ykuTextureScale.x == 0.0 && ykuTextureScale.y == 0.0) ? st : st * ykuTextureScale;
}

void main()
{
    gl_FragColor = YkTextureCombine(texture2D(ykuColorMap, YkTextureCoord(ykvTexCoord)), ykuColor, ykuAlpha);
}
