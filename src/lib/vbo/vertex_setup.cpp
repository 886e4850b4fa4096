// Vertex-attribute set-up of the buffer draws, installed in TgDspSetup by the
// display-level decision: the _GL_30 entries at the buffer levels, the _NULL
// ones (which never touch GL) below them. Offsets follow the interleaved
// face vertex: position at byte 0, normal at 12, curvatures at 24; texture
// coordinates come from a tight buffer of their own, hence offset 0.
#include <morvel/disp/gldev.h>
#include <morvel/gl.h>

#include <epoxy/gl.h>

#include <cstdint>

namespace {

enum Location : GLuint { kPosition = 0, kNormal = 1, kTexCoord = 2, kCurvature = 3 };

void attribPointer(GLuint location, int size, int stride, uintptr_t offset)
{
    glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
}

}  // namespace

void diVertexSetupFace_GL_30()
{
    YkGLAttribVertex(1);
    YkGLAttribNormal(1);
    YkGLAttribTexture(0);
    YkGLAttribCurvature(0);
    YkGLAttribThickness(0);
    YkGLClientStateVertex(0);
    YkGLClientStateNormal(0);
}

void diVertexSetupFacets_GL_30()
{
    YkGLAttribVertex(0);
    YkGLAttribNormal(0);
    YkGLAttribTexture(0);
    YkGLAttribCurvature(0);
    YkGLAttribThickness(0);
    YkGLClientStateVertex(1);
    YkGLClientStateNormal(1);
}

void diVertexSetupWire_GL_30()
{
    YkGLAttribVertex(0);
    YkGLAttribNormal(0);
    YkGLAttribTexture(0);
    YkGLAttribCurvature(0);
    YkGLAttribThickness(0);
    YkGLClientStateVertex(1);
    YkGLClientStateNormal(0);
}

void diVertexAtVert_GL_30(int stride) { attribPointer(kPosition, 3, stride, 0); }

void diVertexAtNorm_GL_30(int stride) { attribPointer(kNormal, 3, stride, 12); }

// The texture array goes off before the curvature array comes on: after a
// textured draw both would otherwise be read.
void diVertexAtCurv_GL_30(int stride)
{
    YkGLAttribTexture(0);
    YkGLAttribThickness(0);
    YkGLAttribCurvature(1);
    attribPointer(kCurvature, 2, stride, 24);
}

void diVertexAtText_GL_30(int stride, int size)
{
    YkGLAttribCurvature(0);
    YkGLAttribThickness(0);
    YkGLAttribTexture(1);
    attribPointer(kTexCoord, size, stride, 0);
}

void diVertexAtOff_GL_30()
{
    YkGLAttribCurvature(0);
    YkGLAttribTexture(0);
    YkGLAttribThickness(0);
}

void diVertexSetupFace_NULL() {}
void diVertexSetupFacets_NULL() {}
void diVertexSetupWire_NULL() {}
void diVertexAtVert_NULL(int) {}
void diVertexAtNorm_NULL(int) {}
void diVertexAtCurv_NULL(int) {}
void diVertexAtText_NULL(int, int) {}
void diVertexAtOff_NULL() {}
