// Per-vertex lighting of both sides by the environment's lights. The
// fragment stage picks the side and combines with YkLtFragment.
void YkAddLights(in vec3 ecVertex, in vec3 ecNormal, inout vec3 diffuse, inout vec3 specular);

void YkLtVertex(vec3 ecVertex, vec3 ecNormal, out vec3 frontDiffuse, out vec3 frontSpecular,
                out vec3 backDiffuse, out vec3 backSpecular)
{
    frontDiffuse = vec3(0.0);
    frontSpecular = vec3(0.0);
    backDiffuse = vec3(0.0);
    backSpecular = vec3(0.0);
    vec3 n = normalize(ecNormal);
    YkAddLights(ecVertex, n, frontDiffuse, frontSpecular);
    YkAddLights(ecVertex, -n, backDiffuse, backSpecular);
}
