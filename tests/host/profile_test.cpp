// Contexts of either profile made with plain EGL calls: a compatibility
// context starts and draws; a core-profile or forward-compatible one is
// refused at start-up with the alert that says why, its state and objects
// as the host left them and still current.
#include "host/egl_context.h"
#include "host/host_test.h"

#include "errlog.h"

#include <morvel/core.h>
#include <morvel/disp/globals.h>
#include <morvel/platform.h>

#include <string>

namespace {

using namespace morvel::test;

// Passed as both the width and the height of the draw, so drawInHostContext reads its centre pixel
// at 64, 64 and its corner pixel at 1, 1.
constexpr int kSide = 128;
constexpr int kAlertCoreProfile = 220;

// The pairs come back without the EGL_NONE that ends an EGL attribute list, so one has to be added
// before the list reaches eglCreateContext.
std::vector<EGLint> contextAttributes(int major, int minor, EGLint profile, bool forwardCompatible)
{
    std::vector<EGLint> a = {EGL_CONTEXT_MAJOR_VERSION, major, EGL_CONTEXT_MINOR_VERSION, minor};
    // A zero profile leaves the mask out, and EGL's own default then decides the profile.
    if (profile)
        a.insert(a.end(), {EGL_CONTEXT_OPENGL_PROFILE_MASK, profile});
    if (forwardCompatible)
        a.insert(a.end(), {EGL_CONTEXT_OPENGL_FORWARD_COMPATIBLE, EGL_TRUE});
    return a;
}

TEST(CompatibilityProfile, StartsAndDrawsInTheHostsContext)
{
    TqConfigSet("Tq.DisplayLevel", "3");
    EglHostContext host;
    ASSERT_TRUE(host.make(kSide, contextAttributes(3, 2, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, false)));
    // The capture must exist before the start-up runs, since the check below is about alerts
    // logged during it.
    ErrLogCapture log;
    HDC dc = PlGlCurrentDc();
    ASSERT_EQ(TqDispInit(0, &dc), 0);
    EXPECT_TRUE(host.current());
    EXPECT_FALSE(log.has("Disp.ALERT", kAlertCoreProfile));
    EXPECT_TRUE(drawInHostContext(kSide, kSide));
    EXPECT_EQ(TqDispExit(), 0);
    // The host outlives the library's exit, so its context can still be asked. The count covers
    // names 1 to 4096, and a program, buffer or texture left behind makes it nonzero.
    EXPECT_EQ(countGlObjects().total(), 0);
}

// The host's state that a start-up must not touch, in either profile.
struct CoreState {
    GLint viewport[4] = {};
    GLfloat clear[4] = {};
    GLint depthFunc = 0, program = 0, vertexArray = 0, arrayBuffer = 0, texture = 0, activeTexture = 0;

    static CoreState read()
    {
        CoreState s;
        glGetIntegerv(GL_VIEWPORT, s.viewport);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, s.clear);
        glGetIntegerv(GL_DEPTH_FUNC, &s.depthFunc);
        glGetIntegerv(GL_CURRENT_PROGRAM, &s.program);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &s.vertexArray);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &s.arrayBuffer);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &s.activeTexture);
        // GL keeps this binding per texture unit, so only the active unit's texture is read: unit
        // 2 in the refusal test. Comparing activeTexture as well shows a changed unit even if both
        // units have the same texture bound.
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.texture);
        return s;
    }

    bool operator==(const CoreState& o) const
    {
        // One loop serves both four-element arrays. The floats can be compared exactly because the
        // clear colour set below, 0.25, 0.5, 0.75 and 1, has an exact binary form.
        for (int i = 0; i < 4; ++i)
            if (viewport[i] != o.viewport[i] || clear[i] != o.clear[i])
                return false;
        return depthFunc == o.depthFunc && program == o.program && vertexArray == o.vertexArray &&
               arrayBuffer == o.arrayBuffer && texture == o.texture && activeTexture == o.activeTexture;
    }
};

struct RefusedContext {
    // Used twice: as the text of failure messages and as the source of the test's name.
    const char* what;
    int major, minor;
    EGLint profile;
    bool forwardCompatible;
};

class RefusedProfile : public ::testing::TestWithParam<RefusedContext> {};

TEST_P(RefusedProfile, StartUpAnswersNonZeroWithTheAlertAndLeavesTheContextAlone)
{
    const RefusedContext& c = GetParam();
    TqConfigSet("Tq.DisplayLevel", "3");
    EglHostContext host;
    ASSERT_TRUE(host.make(kSide, contextAttributes(c.major, c.minor, c.profile, c.forwardCompatible)));

    // A host that has begun its own drawing: a vertex array, a buffer and a
    // texture on unit 2, a viewport, clear colour and depth function.
    GLuint vao = 0, buffer = 0, texture = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // Unit 2 is not GL's starting unit, so a library that selected unit 0 and left it so would be
    // noticed.
    glActiveTexture(GL_TEXTURE2);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glViewport(3, 5, 70, 40);
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    glDepthFunc(GL_GEQUAL);
    // Shows that the set-up left no error pending, so an error found after a start-up comes from
    // the library's calls.
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    const CoreState before = CoreState::read();
    // Includes the host's own buffer and texture, which GL reports as objects because they have
    // been bound. Vertex arrays are not among the counted kinds; for them only the binding in
    // CoreState is compared.
    const GlObjects objects = countGlObjects();

    // The refusal must be the same with a device context and with null. The second pass also
    // starts up again after a refusal, which must have left nothing behind.
    for (bool withDc : {true, false}) {
        ErrLogCapture log;
        HDC dc = PlGlCurrentDc();
        EXPECT_NE(TqDispInit(0, withDc ? &dc : nullptr), 0) << c.what;
        EXPECT_TRUE(log.has("Disp.ALERT", kAlertCoreProfile)) << c.what << ": the refusal must not be silent";
        EXPECT_NE(std::string(TqMsg(TqDispErrID(), kAlertCoreProfile)).find("compatibility-profile"),
                  std::string::npos);
        EXPECT_TRUE(host.current()) << c.what;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << c.what << ": the library sent the context a call it refuses";
        EXPECT_TRUE(CoreState::read() == before) << c.what;
        EXPECT_EQ(countGlObjects(), objects) << c.what;
    }
    // The display half of the start-up, called on its own, refuses as well.
    ErrLogCapture log;
    HDC dc = PlGlCurrentDc();
    EXPECT_NE(diStartUp(&dc, kSide, kSide), 0);
    EXPECT_TRUE(log.has("Disp.ALERT", kAlertCoreProfile));
    EXPECT_TRUE(host.current());
    EXPECT_EQ(countGlObjects(), objects);

    // The host's objects are deleted while its context is still there: host was declared first, so
    // it is destroyed after this.
    glDeleteTextures(1, &texture);
    glDeleteBuffers(1, &buffer);
    glDeleteVertexArrays(1, &vao);
}

INSTANTIATE_TEST_SUITE_P(
    CoreAndForwardCompatible, RefusedProfile,
    ::testing::Values(RefusedContext{"core 3.2", 3, 2, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, false},
                      RefusedContext{"core 4.5", 4, 5, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, false},
                      RefusedContext{"forward-compatible core 3.3", 3, 3, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                     true}),
    [](const ::testing::TestParamInfo<RefusedContext>& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter name, and the
        // names must differ. Keeping lower-case letters and digits turns "core 3.2" into core32
        // and "core 4.5" into core45.
        std::string name;
        for (const char* p = info.param.what; *p; ++p)
            if ((*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9'))
                name += *p;
        return name;
    });

}  // namespace
