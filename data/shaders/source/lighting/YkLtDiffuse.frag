// Combines the diffuse eye lighting with the material; no specular part.
vec4 YkLtFragment(vec3 ecVertex, vec3 ecNormal, vec3 diffuse, vec3 specular, vec3 color, vec3 specularColor,
                  float emission, float alpha)
{
    return vec4(clamp(color * (diffuse + vec3(emission)), 0.0, 1.0), alpha);
}
