// Diffuse lighting of both sides by the eye light, without highlights.
void YkLtVertex(vec3 ecVertex, vec3 ecNormal, out vec3 frontDiffuse, out vec3 frontSpecular,
                out vec3 backDiffuse, out vec3 backSpecular)
{
    frontDiffuse = vec3(0.0);
    frontSpecular = vec3(0.0);
    backDiffuse = vec3(0.0);
    backSpecular = vec3(0.0);
    vec3 n = normalize(ecNormal);
    float nl = dot(n, normalize(vec3(-0.19245, 0.19245, 0.96225)));
    frontDiffuse = vec3(max(nl, 0.0));
    backDiffuse = vec3(max(-nl, 0.0));
}
