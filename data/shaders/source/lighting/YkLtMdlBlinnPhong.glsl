// Blinn-Phong reflection with the viewer at infinity along +z, as the
// fixed-function lighting computes it. n and l are unit vectors in eye space.
uniform float ykuShininess;

void YkLtModel(in vec3 n, in vec3 l, in vec3 ltColor, inout vec3 diffuse, inout vec3 specular)
{
    float nl = dot(n, l);
    if (nl <= 0.0)
        return;
    diffuse += ltColor * nl;
    float nh = dot(n, normalize(l + vec3(0.0, 0.0, 1.0)));
    // pow(0, 0) is undefined.
    if (nh > 0.0)
        specular += ltColor * pow(nh, max(ykuShininess, 0.0));
}

// Both sides in one evaluation: the opposite normal negates both products,
// so at most one side is lit, and one power serves the side that is.
void YkLtModel2Side(in vec3 n, in vec3 l, in vec3 ltColor, inout vec3 frontDiffuse, inout vec3 frontSpecular,
                    inout vec3 backDiffuse, inout vec3 backSpecular)
{
    float nl = dot(n, l);
    float nh = dot(n, normalize(l + vec3(0.0, 0.0, 1.0)));
    vec3 highlight = ltColor * pow(abs(nh), max(ykuShininess, 0.0));
    if (nl > 0.0) {
        frontDiffuse += ltColor * nl;
        if (nh > 0.0)
            frontSpecular += highlight;
    } else if (nl < 0.0) {
        backDiffuse += ltColor * -nl;
        if (nh < 0.0)
            backSpecular += highlight;
    }
}
