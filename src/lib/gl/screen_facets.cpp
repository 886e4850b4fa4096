// The screen device's facet, triangle-set, strip-outline, silhouette and
// triangle-edge entries. Facets are drawn; the triangle sets, outlines,
// silhouettes and edges come with the face buffers and are passed over for
// now (result 0, nothing drawn), so a draw walks past them.
#include <morvel/disp/screen.h>

#include <epoxy/gl.h>

namespace {
// Six floats a vertex (position, normal), three vertices a facet.
constexpr int kFacetFloats = 18;
}  // namespace

int screenFacets(int count, const float* facets)
{
    if (count <= 0 || !facets)
        return 0;
    glBegin(GL_TRIANGLES);
    for (int i = 0; i < count * 3; ++i) {
        const float* v = facets + (i / 3) * kFacetFloats + (i % 3) * 6;
        glNormal3f(v[3], v[4], v[5]);
        glVertex3f(v[0], v[1], v[2]);
    }
    glEnd();
    return 0;
}

int screenTriSet(const char*, int, void*) { return 0; }
int screenTriStrips(const char*, int, void*) { return 0; }
int screenStripOutlines(int, int, const int*, const void*) { return 0; }
int screenSilhouettes(int, int, void*) { return 0; }
int screenTriEdges(int, void*) { return 0; }

// No work buffers are held yet.
void glDrawFree() {}
