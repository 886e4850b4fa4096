// Verified surface, lit by a headlight along the view direction through
// the face normals of the tessellated triangles.
varying vec3 ykgEyePosition;
varying vec3 ykgEyeNormal;
varying vec3 ykgWorldPosition;

void main()
{
    float diffuse = abs(normalize(ykgEyeNormal).z);
    vec3 base = vec3(0.75, 0.75, 0.8);
    gl_FragColor = vec4(base * (0.25 + 0.75 * diffuse), 1.0);
}
