// Per-vertex lighting of both sides by the environment's lights, each light
// evaluated once for both. The fragment stage picks the side and combines
// with YkLtFragment.
void YkAddLights2Side(in vec3 ecVertex, in vec3 ecNormal, inout vec3 frontDiffuse, inout vec3 frontSpecular,
                      inout vec3 backDiffuse, inout vec3 backSpecular);

void YkLtVertex(vec3 ecVertex, vec3 ecNormal, out vec3 frontDiffuse, out vec3 frontSpecular,
                out vec3 backDiffuse, out vec3 backSpecular)
{
    frontDiffuse = vec3(0.0);
    frontSpecular = vec3(0.0);
    backDiffuse = vec3(0.0);
    backSpecular = vec3(0.0);
    YkAddLights2Side(ecVertex, normalize(ecNormal), frontDiffuse, frontSpecular, backDiffuse, backSpecular);
}
