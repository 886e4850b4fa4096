// Headless GL fixture: every test gets its own pbuffer and context, made
// current, with GL debug output on. A GL error that a test did not declare
// with expectGlErrors(true) fails the test at tear-down.
#pragma once

#include <morvel/platform.h>

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace morvel::test {

class GlTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    virtual int width() const { return 128; }
    virtual int height() const { return 128; }
    // Display level the library may decide at most: 15, 20 or 32 (0: no cap).
    virtual int displayLevelCap() const { return 32; }

    // Declares that the test provokes GL errors on purpose.
    void expectGlErrors(bool on);
    // RGBA of the pixel at (x, y), y counted from the bottom as GL does.
    std::array<uint8_t, 4> readPixel(int x, int y);

    HDC dc_ = nullptr;
    HGLRC rc_ = nullptr;

private:
    bool expectErrors_ = false;
    std::vector<std::string> glErrors_;

    friend void recordGlDebugMessage(GlTest* test, const char* message);
};

// Mesa unloads its driver, and the libraries only the driver needs, when the
// last EGL display of the process is terminated (the X11 displays of the
// window tests are). What the driver keeps for the life of the process is then
// reported at exit as a leak from an unknown module, which no suppression can
// name. Call this while a display is open: the drivers already loaded stay
// loaded to the end, so tests/lsan.supp names their frames.
void keepGlDriversLoaded();

// Tests run in parallel on one X server, and their windows overlap: what the
// screen shows of a window may be another test's. A window redirected off the
// screen (the Composite extension) keeps its own contents, which XGetImage
// then reads whatever lies above it. False when the server cannot.
bool redirectWindow(void* display, unsigned long window);

// Empties the GL error flags; a failure lists every error found.
::testing::AssertionResult glErrorsClean();

} // namespace morvel::test

#define EXPECT_GL_CLEAN() EXPECT_TRUE(::morvel::test::glErrorsClean())
