// Per-vertex lighting of both sides by a white light at the viewer's
// upper left, the fixed-function eye light's direction.
void YkLtModel2Side(in vec3 n, in vec3 l, in vec3 ltColor, inout vec3 frontDiffuse, inout vec3 frontSpecular,
                    inout vec3 backDiffuse, inout vec3 backSpecular);

void YkLtVertex(vec3 ecVertex, vec3 ecNormal, out vec3 frontDiffuse, out vec3 frontSpecular,
                out vec3 backDiffuse, out vec3 backSpecular)
{
    frontDiffuse = vec3(0.0);
    frontSpecular = vec3(0.0);
    backDiffuse = vec3(0.0);
    backSpecular = vec3(0.0);
    vec3 n = normalize(ecNormal);
    vec3 l = normalize(vec3(-0.19245, 0.19245, 0.96225));
    YkLtModel2Side(n, l, vec3(1.0), frontDiffuse, frontSpecular, backDiffuse, backSpecular);
}
