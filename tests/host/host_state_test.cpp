// The GL state a host relies on comes back as the host left it from every
// entry it calls around its own drawing: a host program, vertex array
// object, array and element buffers, enabled arrays, a texture on unit 3,
// its frame buffer object and its draw and read buffers, viewport, scissor
// and matrix mode, taken before and compared after each entry; the draws
// reach the host's frame buffer object. And a host that draws with client arrays
// right after a repaint of part faces draws what it means to.
#include "host/egl_context.h"
#include "host/host_test.h"

#include "gl/square_scene.h"

#include <morvel/core.h>
#include <morvel/disp/callbacks.h>
#include <morvel/disp/image_export.h>
#include <morvel/disp/osr.h>
#include <morvel/disp/plot_settings.h>
#include <morvel/disp/raster_plots.h>
#include <morvel/disp/redraw.h>
#include <morvel/platform.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace morvel::test;

constexpr int kSide = 128;
constexpr int kHostUnit = 3;
constexpr int kGenericArraysRead = 8;
// What the host's frame buffer holds before each entry.
constexpr uint8_t kUnreached[3] = {255, 0, 255};

bool isUnreached(const std::array<uint8_t, 4>& px)
{
    return px[0] == kUnreached[0] && px[1] == kUnreached[1] && px[2] == kUnreached[2];
}

// What the test reads of the host's state, independently of the library.
struct HostState {
    GLint program = 0, vertexArray = 0, arrayBuffer = 0, elementBuffer = 0;
    bool client[4] = {};
    bool generic[kGenericArraysRead] = {};
    GLint activeTexture = 0, unitTexture = 0, unit0Texture = 0;
    GLint drawFramebuffer = 0, readFramebuffer = 0, drawBuffer = 0, readBuffer = 0;
    GLint viewport[4] = {}, scissor[4] = {};
    bool scissorTest = false;
    GLint matrixMode = 0;

    static HostState read()
    {
        HostState s;
        glGetIntegerv(GL_CURRENT_PROGRAM, &s.program);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &s.vertexArray);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &s.arrayBuffer);
        glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &s.elementBuffer);
        const GLenum arrays[4] = {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY};
        for (int i = 0; i < 4; ++i)
            s.client[i] = glIsEnabled(arrays[i]) == GL_TRUE;
        for (int i = 0; i < kGenericArraysRead; ++i) {
            GLint on = 0;
            glGetVertexAttribiv(GLuint(i), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &on);
            s.generic[i] = on != 0;
        }
        glGetIntegerv(GL_ACTIVE_TEXTURE, &s.activeTexture);
        glActiveTexture(GL_TEXTURE0 + kHostUnit);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.unitTexture);
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.unit0Texture);
        glActiveTexture(GLenum(s.activeTexture));
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &s.drawFramebuffer);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &s.readFramebuffer);
        glGetIntegerv(GL_DRAW_BUFFER, &s.drawBuffer);
        glGetIntegerv(GL_READ_BUFFER, &s.readBuffer);
        glGetIntegerv(GL_VIEWPORT, s.viewport);
        glGetIntegerv(GL_SCISSOR_BOX, s.scissor);
        s.scissorTest = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
        glGetIntegerv(GL_MATRIX_MODE, &s.matrixMode);
        return s;
    }

    // One line per state, so that a failure names what changed.
    std::string text() const
    {
        std::ostringstream o;
        o << "program " << program << "\nvertex array " << vertexArray << "\narray buffer " << arrayBuffer
          << "\nelement buffer " << elementBuffer << "\nclient arrays (vertex normal colour texcoord)";
        for (bool b : client)
            o << ' ' << b;
        o << "\ngeneric arrays";
        for (bool b : generic)
            o << ' ' << b;
        o << "\nactive texture 0x" << std::hex << activeTexture << std::dec << "\ntexture on unit 3 "
          << unitTexture << "\ntexture on unit 0 " << unit0Texture << "\ndraw frame buffer " << drawFramebuffer
          << "\nread frame buffer " << readFramebuffer << "\ndraw buffer 0x" << std::hex << drawBuffer
          << "\nread buffer 0x" << readBuffer << std::dec << "\nviewport " << viewport[0] << ' ' << viewport[1] << ' '
          << viewport[2] << ' ' << viewport[3] << "\nscissor " << scissor[0] << ' ' << scissor[1] << ' '
          << scissor[2] << ' ' << scissor[3] << " on " << scissorTest << "\nmatrix mode 0x" << std::hex
          << matrixMode << '\n';
        return o.str();
    }
};

GLuint compile(GLenum type, const char* source)
{
    const GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    return s;
}

// The library's draw: part faces through the face preset, whose arrays are
// the last the repaint switches.
int drawPartFaces(int)
{
    YkDispPubVars& p = YkDispPubVars::get(nullptr);
    p.devTable.clearRect(0, 0, 0, _Dcolor{kHostBackground[0], kHostBackground[1], kHostBackground[2]}, nullptr);
    diDrawSetupFaceOpaque();
    diVBOBrepFace_Draw("host", 1);
    return 0;
}

void drawWireObject(int) { drawPartFaces(0); }

std::vector<std::string> gGlErrors;

void GLAPIENTRY onGlDebugMessage(GLenum, GLenum type, GLuint, GLenum, GLsizei, const GLchar* message, const void*)
{
    if (type == GL_DEBUG_TYPE_ERROR)
        gGlErrors.emplace_back(message);
}

class HostState_ : public ::testing::Test {
protected:
    void SetUp() override
    {
        TqConfigSet("Tq.DisplayLevel", "3");
        ASSERT_TRUE(host_.make(kSide, {}));
        glEnable(GL_DEBUG_OUTPUT);
        glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
        glDebugMessageCallback(onGlDebugMessage, nullptr);
        gGlErrors.clear();
        makeHostObjects();
    }

    void TearDown() override
    {
        if (started_)
            stop();
        glDebugMessageCallback(nullptr, nullptr);
        glDisable(GL_DEBUG_OUTPUT);
    }

    // The host's own objects: a program, a vertex array, two buffers, a
    // texture and a complete frame buffer of the window's size.
    void makeHostObjects()
    {
        program_ = glCreateProgram();
        glAttachShader(program_,
                       compile(GL_VERTEX_SHADER, "#version 120\nvoid main() { gl_Position = ftransform(); }"));
        glAttachShader(program_,
                       compile(GL_FRAGMENT_SHADER, "#version 120\nvoid main() { gl_FragColor = vec4(0, 1, 0, 1); }"));
        glLinkProgram(program_);
        GLint linked = 0;
        glGetProgramiv(program_, GL_LINK_STATUS, &linked);
        ASSERT_EQ(linked, GL_TRUE);
        glGenVertexArrays(1, &vao_);
        glGenBuffers(1, &arrayBuffer_);
        glGenBuffers(1, &elementBuffer_);
        glBindBuffer(GL_ARRAY_BUFFER, arrayBuffer_);
        glBufferData(GL_ARRAY_BUFFER, 64, nullptr, GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, elementBuffer_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, 64, nullptr, GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenRenderbuffers(2, renderbuffers_);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers_[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kSide, kSide);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers_[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kSide, kSide);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glGenFramebuffers(1, &framebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers_[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, renderbuffers_[1]);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        ASSERT_TRUE(gGlErrors.empty()) << gGlErrors.front();
    }

    // Start-up and the scene: a window with view 0, the host's square as
    // part faces, the draw callbacks, plot and export settings.
    void start()
    {
        HDC dc = PlGlCurrentDc();
        ASSERT_EQ(TqDispInit(0, &dc), 0);
        started_ = true;
        scene();
    }

    void scene()
    {
        resources_ = std::make_unique<HbDi::Context>();
        resources_->makeCurrent();
        squareScene(kSide, kSide);
        ASSERT_EQ(diVBOBrepFace_Add(nullptr, 0, 0, 0, "", &square_.rec), 0);
        ASSERT_EQ(diVBOBrepFace_Create("host", 1), 0);
        ASSERT_EQ(diSetAppFuncPtr(0, reinterpret_cast<DispAppFunc>(reinterpret_cast<void (*)()>(drawPartFaces)), 0,
                                  nullptr),
                  0);
        TgDspPtrs.drawWireObject = drawWireObject;
        YkDispPubVars& p = YkDispPubVars::get(nullptr);
        const float extents[4] = {-10, 10, -10, 10};
        std::copy(extents, extents + 4, p.devExtents);
        TgPlotParam = TsPlotParam{};
        TgPlotParam.resolution = 100;
        TgPlotParam.paperWidth = 210;
        TgPlotParam.paperHeight = 297;
        TgPlotParam.withBackground = 1;
        for (int i = 0; i < 33; ++i)
            TgPlotParam.penMap[i] = i;
        TgPlotArea = TsPlotArea{0, 25.4f, 0, 25.4f};
    }

    int stop()
    {
        started_ = false;
        const int r = TqDispExit();
        resources_.reset();
        return r;
    }

    // The host's state: its frame buffer, filled with a colour that no
    // entry draws, its program, its own vertex array object or 0, buffers,
    // arrays on, a texture on unit 3, the projection matrix mode, a scissor
    // and a viewport of its own.
    void setHostState(bool ownVertexArray)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glClearColor(kUnreached[0] / 255.0f, kUnreached[1] / 255.0f, kUnreached[2] / 255.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(program_);
        glBindVertexArray(ownVertexArray ? vao_ : 0);
        glBindBuffer(GL_ARRAY_BUFFER, arrayBuffer_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, elementBuffer_);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glEnableVertexAttribArray(5);
        glActiveTexture(GL_TEXTURE0 + kHostUnit);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glMatrixMode(GL_PROJECTION);
        glScissor(7, 9, 50, 60);
        glEnable(GL_SCISSOR_TEST);
        glViewport(2, 4, 100, 90);
    }

    // Back to a plain state: nothing of the host's bound.
    void clearHostState()
    {
        glUseProgram(0);
        glBindVertexArray(vao_);
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableVertexAttribArray(5);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glBindVertexArray(0);
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableVertexAttribArray(5);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glActiveTexture(GL_TEXTURE0 + kHostUnit);
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(GL_TEXTURE0);
        glMatrixMode(GL_MODELVIEW);
        glDisable(GL_SCISSOR_TEST);
        glScissor(0, 0, kSide, kSide);
        glViewport(0, 0, kSide, kSide);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    EglHostContext host_;
    std::unique_ptr<HbDi::Context> resources_;
    HostSquare square_;
    GLuint program_ = 0, vao_ = 0, arrayBuffer_ = 0, elementBuffer_ = 0, texture_ = 0, framebuffer_ = 0;
    GLuint renderbuffers_[2] = {};
    bool started_ = false;
};

// When an entry runs: with the library started, as the start-up itself, or
// as the shut-down.
enum class Phase { Started, StartUp, ShutDown };

// Whether the entry draws the scene into the host's frame buffer: the draw
// drivers do, the off-screen renders and the exports draw elsewhere.
enum class Draws { Scene, Elsewhere };

struct Entry {
    const char* name;
    Phase phase;
    Draws draws;
    std::function<int()> call;
};

// A damaged rectangle over the whole window: with quick fill, the window
// repair mode by default, the repaint switches to the back buffer around it.
int quickFillRepaint()
{
    const float rect[4] = {0, kSide - 1, 0, kSide - 1};
    return diWinRepaint(rect);
}

int offScreen()
{
    uint8_t* pixels = nullptr;
    const int r = diOSRScreen2Pixels(64, 48, 0, 0, 1, &pixels);
    TqMemFree(reinterpret_cast<void**>(&pixels));
    return r;
}

int offScreenObject()
{
    TsTqList* list = nullptr;
    if (TqListMk(24, 0, &list) != 0)
        return 1;
    unsigned char record[24] = {7};
    TqListSet(list, 0, record);
    const float area[4] = {-10, 10, -10, 10};
    uint8_t* pixels = nullptr;
    const int r = diOSRWireObj2Pixels(32, 32, area, 1, 2, 0, list, &pixels);
    TqMemFree(reinterpret_cast<void**>(&pixels));
    TqListDel(&list);
    return r;
}

int imageExport()
{
    TsImgExport r{};
    r.type = kImgBmp;
    r.colorMode = kImgColor;
    r.width = 48;
    r.height = 40;
    TqStrCpy(r.fileName, "host.bmp", sizeof r.fileName);
    return TqImgExport(&r);
}

TEST_F(HostState_, EveryEntryGivesTheHostsStateBack)
{
    const Entry entries[] = {
        {"diDrawEachVu", Phase::Started, Draws::Scene, [] { return diDrawEachVu(0, 1); }},
        {"diDrawWorld", Phase::Started, Draws::Scene, [] { return diDrawWorld(); }},
        {"diDrawActVuNoDblBuff", Phase::Started, Draws::Scene, [] { return diDrawActVuNoDblBuff(); }},
        {"diRedrawActVuNoWidget", Phase::Started, Draws::Scene, [] { return diRedrawActVuNoWidget(); }},
        {"diWinRepaint", Phase::Started, Draws::Scene, [] { return diWinRepaint(nullptr); }},
        {"diWinRepaint (quick fill)", Phase::Started, Draws::Scene, quickFillRepaint},
        {"diOSRScreen2Pixels", Phase::Started, Draws::Elsewhere, offScreen},
        {"diOSRWireObj2Pixels", Phase::Started, Draws::Elsewhere, offScreenObject},
        {"TqImgExport", Phase::Started, Draws::Elsewhere, imageExport},
        {"PlotBmp", Phase::Started, Draws::Elsewhere, [] { return PlotBmp("host_plot.bmp"); }},
        {"PlotTiff", Phase::Started, Draws::Elsewhere, [] { return PlotTiff("host_plot.tif"); }},
        {"PlotPcl", Phase::Started, Draws::Elsewhere, [] { return PlotPcl("host_plot.pcl"); }},
        {"TqDispInit",
         Phase::StartUp,
         Draws::Elsewhere,
         [] {
             HDC dc = PlGlCurrentDc();
             return TqDispInit(0, &dc);
         }},
        {"TqDispExit", Phase::ShutDown, Draws::Elsewhere, [] { return TqDispExit(); }},
    };
    for (const Entry& e : entries) {
        for (bool ownVertexArray : {true, false}) {
            const std::string what = std::string(e.name) + (ownVertexArray ? " (host's vertex array)" : " (array 0)");
            if (e.phase != Phase::StartUp)
                start();
            ASSERT_FALSE(HasFatalFailure()) << what;
            setHostState(ownVertexArray);
            ASSERT_TRUE(gGlErrors.empty()) << gGlErrors.front();
            const HostState before = HostState::read();
            EXPECT_EQ(e.call(), 0) << what;
            if (e.phase == Phase::StartUp) {
                started_ = true;
                const HostState after = HostState::read();
                EXPECT_EQ(after.text(), before.text()) << what;
                // The scene needs the host's state out of the way.
                clearHostState();
                scene();
            } else {
                EXPECT_EQ(HostState::read().text(), before.text()) << what;
                if (e.draws == Draws::Scene) {
                    // Read from the host's frame buffer, bound again as it was.
                    glFinish();
                    const auto centre = pixelAt(kSide / 2, kSide / 2), corner = pixelAt(1, 1);
                    EXPECT_FALSE(isUnreached(centre) || isHostBackground(centre))
                        << what << ": the part faces did not reach the host's frame buffer";
                    EXPECT_TRUE(isHostBackground(corner)) << what << ": the clear did not reach the host's frame buffer";
                }
                clearHostState();
            }
            for (const std::string& m : gGlErrors)
                ADD_FAILURE() << what << ": GL error " << m;
            gGlErrors.clear();
            if (e.phase == Phase::ShutDown) {
                started_ = false;
                resources_.reset();
            } else {
                EXPECT_EQ(stop(), 0) << what;
            }
        }
    }
}

// The host draws a green square with client arrays in the middle of the
// window after the library's repaint drew part faces there, with only the
// state a host sets for its own drawing.
TEST_F(HostState_, ClientArraysDrawRightAfterARepaintOfPartFaces)
{
    start();
    ASSERT_FALSE(HasFatalFailure());
    glEnableClientState(GL_VERTEX_ARRAY);
    ASSERT_EQ(diDrawEachVu(0, 1), 0);
    glFinish();
    const auto libraryPixel = pixelAt(kSide / 2, kSide / 2);
    ASSERT_FALSE(isHostBackground(libraryPixel)) << "the part faces were not drawn";

    glUseProgram(0);
    glViewport(0, 0, kSide, kSide);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glColor3ub(0, 255, 0);
    const GLfloat quad[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
    glVertexPointer(2, GL_FLOAT, 0, quad);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glFinish();
    const auto centre = pixelAt(kSide / 2, kSide / 2), outside = pixelAt(4, 4);
    EXPECT_EQ(centre[0], 0);
    EXPECT_EQ(centre[1], 255);
    EXPECT_EQ(centre[2], 0);
    EXPECT_FALSE(outside[0] == 0 && outside[1] == 255 && outside[2] == 0) << "the square covers more than its place";
    glDisableClientState(GL_VERTEX_ARRAY);
    EXPECT_TRUE(gGlErrors.empty()) << gGlErrors.front();
}

}  // namespace
