// Cook-Torrance reflection: Beckmann facets, Schlick's Fresnel term and the
// masking term of Torrance and Sparrow; the roughness follows the shininess.
uniform float ykuShininess;

void YkLtModel(in vec3 n, in vec3 l, in vec3 ltColor, inout vec3 diffuse, inout vec3 specular)
{
    float nl = dot(n, l);
    if (nl <= 0.0)
        return;
    diffuse += ltColor * nl;
    vec3 v = vec3(0.0, 0.0, 1.0);
    vec3 h = normalize(l + v);
    float nh = max(dot(n, h), 1e-4);
    float nv = max(dot(n, v), 1e-4);
    float vh = max(dot(v, h), 1e-4);
    float m = clamp(sqrt(2.0 / (max(ykuShininess, 0.0) + 2.0)), 0.05, 1.0);
    float nh2 = nh * nh;
    float d = exp((nh2 - 1.0) / (m * m * nh2)) / (m * m * nh2 * nh2);
    float g = min(1.0, min(2.0 * nh * nv / vh, 2.0 * nh * nl / vh));
    float f = 0.04 + 0.96 * pow(1.0 - vh, 5.0);
    specular += ltColor * (d * g * f / (4.0 * nv));
}

// Both sides: the model at the normal and at its opposite.
void YkLtModel2Side(in vec3 n, in vec3 l, in vec3 ltColor, inout vec3 frontDiffuse, inout vec3 frontSpecular,
                    inout vec3 backDiffuse, inout vec3 backSpecular)
{
    YkLtModel(n, l, ltColor, frontDiffuse, frontSpecular);
    YkLtModel(-n, l, ltColor, backDiffuse, backSpecular);
}
