// Pixel lighting by the environment's lights. ecNormal faces the side being
// drawn; the diffuse and specular arguments of the vertex road are unused.
void YkAddLights(in vec3 ecVertex, in vec3 ecNormal, inout vec3 diffuse, inout vec3 specular);

vec4 YkLtFragment(vec3 ecVertex, vec3 ecNormal, vec3 diffuse, vec3 specular, vec3 color, vec3 specularColor,
                  float emission, float alpha)
{
    diffuse = vec3(0.0);
    specular = vec3(0.0);
    YkAddLights(ecVertex, normalize(ecNormal), diffuse, specular);
    return vec4(clamp(color * (diffuse + vec3(emission)) + specularColor * specular, 0.0, 1.0), alpha);
}
