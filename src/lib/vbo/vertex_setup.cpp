// Vertex-attribute set-up of the buffer draws, installed in TgDspSetup by the
// display-level decision. The buffer road (level 30 entries) binds the
// attributes the buffer classes lay out; until those classes exist there is
// no layout to bind, and the entries leave GL as it is. The null entries
// serve the levels without buffers and never touch GL.

#include <morvel/disp/gldev.h>

void diVertexSetupFace_GL_30() {}
void diVertexSetupFacets_GL_30() {}
void diVertexSetupWire_GL_30() {}
void diVertexAtVert_GL_30(int) {}
void diVertexAtNorm_GL_30(int) {}
void diVertexAtCurv_GL_30(int) {}
void diVertexAtText_GL_30(int, int) {}
void diVertexAtOff_GL_30() {}

void diVertexSetupFace_NULL() {}
void diVertexSetupFacets_NULL() {}
void diVertexSetupWire_NULL() {}
void diVertexAtVert_NULL(int) {}
void diVertexAtNorm_NULL(int) {}
void diVertexAtCurv_NULL(int) {}
void diVertexAtText_NULL(int, int) {}
void diVertexAtOff_NULL() {}
