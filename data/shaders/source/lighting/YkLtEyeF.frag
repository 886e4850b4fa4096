// Pixel lighting by the eye light. ecNormal faces the side being drawn.
void YkLtModel(in vec3 n, in vec3 l, in vec3 ltColor, inout vec3 diffuse, inout vec3 specular);

vec4 YkLtFragment(vec3 ecVertex, vec3 ecNormal, vec3 diffuse, vec3 specular, vec3 color, vec3 specularColor,
                  float emission, float alpha)
{
    diffuse = vec3(0.0);
    specular = vec3(0.0);
    YkLtModel(normalize(ecNormal), normalize(vec3(-0.19245, 0.19245, 0.96225)), vec3(1.0), diffuse, specular);
    return vec4(clamp(color * (diffuse + vec3(emission)) + specularColor * specular, 0.0, 1.0), alpha);
}
