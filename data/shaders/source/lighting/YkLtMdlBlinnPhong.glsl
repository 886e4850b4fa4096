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
