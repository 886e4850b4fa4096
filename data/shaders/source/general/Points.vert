// Point markers: the marker shape (view-plane units) turned with the view
// frame and scaled around the point, which comes per instance.
attribute vec4 ykaPosition;
attribute vec3 ykaNormal;  // the point, advancing once per instance
uniform mat4 ykuMat;
uniform float ykuScale;
uniform mat4 ykuProjModelViewMat;

void main()
{
    vec3 offset = (ykuMat * vec4(ykaPosition.xyz * ykuScale, 0.0)).xyz;
    gl_Position = ykuProjModelViewMat * vec4(ykaNormal + offset, 1.0);
}
