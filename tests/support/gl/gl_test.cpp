/*
 * Gives each test its own pbuffer and context and gathers the GL errors raised while it runs.
 * SetUp() registers the fixture as the user pointer of the debug callback, which passes error
 * messages through recordGlDebugMessage() into glErrors_. TearDown() turns the list into one test
 * failure unless errors were declared as expected, then releases the context before the device it
 * was made on.
 */
#include "gl/gl_test.h"

#include <morvel/core.h>

#include <sstream>

namespace morvel::test {

void recordGlDebugMessage(GlTest* test, const char* message)
{
    test->glErrors_.emplace_back(message);
}

namespace {

void GLAPIENTRY onGlDebugMessage(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei length,
                                 const GLchar* message, const void* user)
{
    // Performance hints and other notices are dropped here, so they cannot fail a test.
    if (type == GL_DEBUG_TYPE_ERROR)
        recordGlDebugMessage(static_cast<GlTest*>(const_cast<void*>(user)), message);
}

// "Tq.DisplayLevel" holds a code, not the level: 1 caps at 15, 2 at 20,
// 3 at 32; any other value means no cap.
const char* displayLevelCode(int cap)
{
    // Null marks a cap that has no code; SetUp() stops on it before anything is created.
    switch (cap) {
    case 0: return "0";
    case 15: return "1";
    case 20: return "2";
    case 32: return "3";
    default: return nullptr;
    }
}

} // namespace

void GlTest::SetUp()
{
    const char* code = displayLevelCode(displayLevelCap());
    ASSERT_NE(code, nullptr) << "display level cap " << displayLevelCap()
                             << " cannot be configured (15, 20, 32 or 0)";
    TqConfigSet("Tq.DisplayLevel", code);

    dc_ = PlDcCreatePbuffer(width(), height());
    ASSERT_NE(dc_, nullptr) << PlLastError();
    rc_ = PlGlCreateContext(dc_, nullptr);
    ASSERT_NE(rc_, nullptr) << PlLastError();
    ASSERT_EQ(PlGlMakeCurrent(dc_, rc_), 0) << PlLastError();

    // Synchronous, so that the message arrives inside the failing call.
    glEnable(GL_DEBUG_OUTPUT);
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    glDebugMessageCallback(onGlDebugMessage, this);
    // GL leaves low-severity messages off by default; this turns on every source, type and
    // severity.
    glDebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_TRUE);
    glViewport(0, 0, width(), height());
}

void GlTest::TearDown()
{
    // The debug calls act on the current context, so they are left out if SetUp() stopped early or
    // the test made another context current.
    if (rc_ && PlGlCurrentContext() == rc_) {
        glDebugMessageCallback(nullptr, nullptr);
        glDisable(GL_DEBUG_OUTPUT);
    }
    if (!glErrors_.empty() && !expectErrors_) {
        std::ostringstream all;
        for (const std::string& m : glErrors_)
            all << "\n  " << m;
        ADD_FAILURE() << "GL errors during the test:" << all.str();
    }
    glErrors_.clear();
    keepGlDriversLoaded();
    // The context is detached first, since GL puts off deleting one that is still current.
    PlGlMakeCurrent(nullptr, nullptr);
    if (rc_)
        PlGlDeleteContext(rc_);
    if (dc_)
        PlDcDelete(dc_);
    rc_ = nullptr;
    dc_ = nullptr;
}

void GlTest::expectGlErrors(bool on)
{
    expectErrors_ = on;
}

std::array<uint8_t, 4> GlTest::readPixel(int x, int y)
{
    std::array<uint8_t, 4> rgba{};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

::testing::AssertionResult glErrorsClean()
{
    std::ostringstream found;
    int count = 0;
    // glGetError answers one flag at a time; a lost context keeps answering,
    // so the loop is bounded.
    for (GLenum e = glGetError(); e != GL_NO_ERROR && count < 32; e = glGetError(), ++count)
        found << " 0x" << std::hex << e;
    if (count == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "GL errors:" << found.str();
}

} // namespace morvel::test
