// Ward's anisotropic reflection. The brushing runs along the eye-space
// tangent that lies in the plane of the normal and the screen's x axis;
// the shininess sets the roughness across it, twice that along it.
uniform float ykuShininess;

void YkLtModel(in vec3 n, in vec3 l, in vec3 ltColor, inout vec3 diffuse, inout vec3 specular)
{
    float nl = dot(n, l);
    if (nl <= 0.0)
        return;
    diffuse += ltColor * nl;
    vec3 v = vec3(0.0, 0.0, 1.0);
    float nv = max(dot(n, v), 1e-4);
    vec3 h = normalize(l + v);
    vec3 helper = abs(n.x) < 0.9 ? vec3(1.0, 0.0, 0.0) : vec3(0.0, 1.0, 0.0);
    vec3 t = normalize(cross(n, cross(helper, n)));
    vec3 b = cross(n, t);
    float ay = clamp(sqrt(2.0 / (max(ykuShininess, 0.0) + 2.0)), 0.05, 1.0);
    float ax = min(2.0 * ay, 1.0);
    float ht = dot(h, t) / ax;
    float hb = dot(h, b) / ay;
    float nh = max(dot(n, h), 1e-4);
    float k = exp(-2.0 * (ht * ht + hb * hb) / (1.0 + nh));
    specular += ltColor * (k / (4.0 * 3.14159265 * ax * ay * sqrt(nl * nv))) * nl;
}

// Both sides: the model at the normal and at its opposite.
void YkLtModel2Side(in vec3 n, in vec3 l, in vec3 ltColor, inout vec3 frontDiffuse, inout vec3 frontSpecular,
                    inout vec3 backDiffuse, inout vec3 backSpecular)
{
    YkLtModel(n, l, ltColor, frontDiffuse, frontSpecular);
    YkLtModel(-n, l, ltColor, backDiffuse, backSpecular);
}
