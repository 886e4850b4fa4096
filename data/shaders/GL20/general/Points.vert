#version 110
// Point markers: the marker shape (view-plane units) turned with the view
// frame and scaled around the point, which comes per instance.
uniform mat4 ykuMat;
uniform float ykuScale;
uniform mat4 ykuProjModelViewMat;

void main()
{
    vec3 offset = (ykuMat * vec4(gl_Vertex.xyz * ykuScale, 0.0)).xyz;
    gl_Position = ykuProjModelViewMat * vec4(gl_MultiTexCoord0.xyz + offset, 1.0);
}
