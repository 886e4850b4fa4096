// The screen's triangle entries: batches and the escape between them, the
// strip outline path, the road to the face buffers, and silhouette chaining.
#include <morvel/disp/screen_facets.h>

#include "vbo/vbo_test.h"

namespace {

using namespace morvel::test;

int gEscChecks = 0;
// Raises the flag at the first check only and still returns 0, so it is the flag and not the
// answer that stops the drawing.
int escapeAfterFirst()
{
    if (++gEscChecks == 1)
        TgEscapeFlag = 1;
    return 0;
}
int countEscChecks()
{
    ++gEscChecks;
    return 0;
}

// 100 small triangles in a row, three vertices of their own each.
std::unique_ptr<HostFace> triangleSet(int triangles)
{
    auto f = std::make_unique<HostFace>();
    for (int t = 0; t < triangles; ++t) {
        // Ten triangles go to a row, 10 units apart with sides of 8, so none touch; 100 of them
        // span -50 to 48, inside the window's half width of 64.
        const float x = float(t % 10) * 10 - 50, y = float(t / 10) * 10 - 50;
        f->positions.insert(f->positions.end(), {x, y, 0, x + 8, y, 0, x, y + 8, 0});
        f->indices.insert(f->indices.end(), {3 * t, 3 * t + 1, 3 * t + 2});
    }
    f->rec.count = triangles;
    f->record();
    return f;
}

using ScreenFacets = ScreenTest;  // level 15: immediate mode

TEST_F(ScreenFacets, TriangleSetIsSentInBatchesAndStopsAtAnEscape)
{
    auto f = triangleSet(100);
    // The check is a global hook, so the former one is kept and put back after the escape case.
    int (*saved)() = TqEscCheck;
    gEscChecks = 0;
    TqEscCheck = countEscChecks;
    // All 300 vertices arrive with three checks, which fits batches of 48, 48 and 4 triangles.
    EXPECT_EQ(feedback([&] { screenTriSet("", 1, f->record()); }).size(), 300u);
    EXPECT_EQ(gEscChecks, 3);

    // The count must start at zero again, since the hook raises the flag only when it reaches 1.
    // The drawing then ends after the first 48 triangles, 144 vertices.
    gEscChecks = 0;
    TqEscCheck = escapeAfterFirst;
    EXPECT_EQ(feedback([&] { screenTriSet("", 1, f->record()); }).size(), 3u * 48u);
    TgEscapeFlag = 0;
    TqEscCheck = saved;

    // The 300 vertices are numbered 0 to 299, so 300 is the first index out of range.
    f->indices[7] = 300;  // past the vertices: refused, nothing read
    EXPECT_EQ(screenTriSet("", 1, f->record()), 1);
}

TEST_F(ScreenFacets, StripOutlineFollowsTheBorderThenTheDiagonals)
{
    // Vertex i at x = 10 i, so the path reads back as vertex numbers.
    const float pos[] = {0, 0, 0, 10, 0, 0, 20, 0, 0, 30, 0, 0, 40, 0, 0};
    // The leading 5 is the length of the strip, and its vertex numbers follow.
    const int runs[] = {5, 0, 1, 2, 3, 4};
    const auto fb = feedback([&] { screenStripOutlines(1, 1, runs, pos); });
    ASSERT_EQ(fb.size(), 14u);  // seven segments, two vertices each
    std::vector<int> path;
    // Each segment begins where the one before ended, so the start of each plus the very last end
    // gives the whole path. The border is 1, 0, 2, 4, 3, 1 and the diagonals go on to 2 and 3.
    for (size_t i = 0; i < fb.size(); i += 2)
        path.push_back(int(std::lround((fb[i].x - 64) / 10)));
    path.push_back(int(std::lround((fb.back().x - 64) / 10)));
    EXPECT_EQ(path, (std::vector<int>{1, 0, 2, 4, 3, 1, 2, 3}));
}

TEST(SilhouetteChain, SquareChainsIntoOneClosedPolylineAndDisjointSegmentsIntoTwo)
{
    struct Case {
        const char* name;
        std::vector<float> points;
        int polylines;
        int minPoints;
    };
    // The square's four segments give eight points, but chained they need five, the last lying on
    // the first.
    const Case cases[] = {
        {"square", {0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0}, 1, 5},
        {"disjoint", {0, 0, 0, 1, 0, 0, 5, 5, 0, 6, 5, 0}, 2, 2},
    };
    for (const Case& c : cases) {
        int count = 0;
        int** lines = nullptr;
        ASSERT_EQ(silhouetteChain(int(c.points.size() / 3), c.points.data(), &count, &lines), 0);
        EXPECT_EQ(count, c.polylines) << c.name;
        for (int i = 0; i < count; ++i) {
            EXPECT_GE(lines[i][0], c.minPoints) << c.name;
            if (c.polylines == 1) {
                // A polyline begins with its number of points, followed by indices into the input.
                // Coordinates are compared because the same corner occurs in the input under two
                // indices.
                const float* first = &c.points[3 * lines[i][1]];
                const float* last = &c.points[3 * lines[i][lines[i][0]]];
                EXPECT_EQ(first[0], last[0]) << c.name << ": closed";
                EXPECT_EQ(first[1], last[1]) << c.name << ": closed";
            }
            // Each polyline is a block of its own and is freed before the array that points to it.
            // TqMemFree takes the address of a pointer, hence the local copy.
            void* block = lines[i];
            TqMemFree(&block);
        }
        void* array = lines;
        TqMemFree(&array);
    }
}

TEST_F(VboTest, TriangleSetsReachTheBuffersOnlyWithNormalsStripSetsAlways)
{
    auto set = triangleSet(4);
    screenTriSet(nullptr, 7, set->record());
    // The null name is looked up as the empty one. Without normals the set leaves no entry there.
    EXPECT_EQ(HbDi::Module::bufMan().find("", 7, HbDi::VertexBuffer::Face), nullptr);
    set->normals.assign(set->positions.size(), 0.0f);
    // Sets every third component, which turns each normal into (0, 0, 1).
    for (size_t i = 2; i < set->normals.size(); i += 3)
        set->normals[i] = 1;
    screenTriSet(nullptr, 7, set->record());
    EXPECT_NE(HbDi::Module::bufMan().find("", 7, HbDi::VertexBuffer::Face), nullptr);

    auto strip = squareFace(-10, -10, 10, 10);
    // The strip loses its normals and still reaches the buffers, unlike the triangle set above.
    strip->normals.clear();
    screenTriStrips(nullptr, 8, strip->record());
    EXPECT_NE(HbDi::Module::bufMan().find("", 8, HbDi::VertexBuffer::Face), nullptr);
}

}  // namespace
