// Pick images of the pin buffers: each vertex brings its identifier, a
// whole number below 2^24, which becomes the colour r + 256 g + 65536 b.
// It is split here, where it is exact, so that interpolation between the
// equal values of a face, an edge or a point cannot move it.
attribute vec4 ykaPosition;
attribute vec3 ykaNormal;
uniform mat4 ykuProjModelViewMat;
varying vec3 ykvIdentifier;

void main()
{
    float id = ykaNormal.x;
    float b = floor(id / 65536.0);
    float g = floor((id - b * 65536.0) / 256.0);
    float r = id - b * 65536.0 - g * 256.0;
    ykvIdentifier = vec3(r, g, b) / 255.0;
    gl_Position = ykuProjModelViewMat * ykaPosition;
}
