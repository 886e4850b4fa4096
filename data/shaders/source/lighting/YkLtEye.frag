// Combines the lighting that an earlier stage computed with the material:
// colour times the diffuse light and emission, plus the specular part.
vec4 YkLtFragment(vec3 ecVertex, vec3 ecNormal, vec3 diffuse, vec3 specular, vec3 color, vec3 specularColor,
                  float emission, float alpha)
{
    return vec4(clamp(color * (diffuse + vec3(emission)) + specularColor * specular, 0.0, 1.0), alpha);
}
