// Pixel lighting: the vertex stage lights nothing; YkLtFragment does.
void YkLtVertex(vec3 ecVertex, vec3 ecNormal, out vec3 frontDiffuse, out vec3 frontSpecular,
                out vec3 backDiffuse, out vec3 backSpecular)
{
    frontDiffuse = vec3(0.0);
    frontSpecular = vec3(0.0);
    backDiffuse = vec3(0.0);
    backSpecular = vec3(0.0);
}
