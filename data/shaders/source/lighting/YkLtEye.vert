// Per-vertex lighting of both sides by a white light at the viewer's
// upper left, the fixed-function eye light's direction.
void YkLtModel(in vec3 n, in vec3 l, in vec3 ltColor, inout vec3 diffuse, inout vec3 specular);

void YkLtVertex(vec3 ecVertex, vec3 ecNormal, out vec3 frontDiffuse, out vec3 frontSpecular,
                out vec3 backDiffuse, out vec3 backSpecular)
{
    frontDiffuse = vec3(0.0);
    frontSpecular = vec3(0.0);
    backDiffuse = vec3(0.0);
    backSpecular = vec3(0.0);
    vec3 n = normalize(ecNormal);
    vec3 l = normalize(vec3(-0.19245, 0.19245, 0.96225));
    YkLtModel(n, l, vec3(1.0), frontDiffuse, frontSpecular);
    YkLtModel(-n, l, vec3(1.0), backDiffuse, backSpecular);
}
