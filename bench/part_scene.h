// The part scenes that the drawing benches share: the host's records of
// wavy sheets cut into faces, assemblies of them on a grid filling the
// view, the library's road (add, create, draw) and the plain road (one
// buffer pair a part in its own array object and lit program) over one
// headless display. A bench sets options() before its first display().
#pragma once

#include <morvel/disp.h>
#include <morvel/disp/pipeline.h>
#include <morvel/disp/presets.h>
#include <morvel/disp/config.h>
#include <morvel/disp/entity_shaders.h>
#include <morvel/disp/level.h>
#include <morvel/disp/startup.h>
#include <morvel/disp/vbo.h>
#include <morvel/disp/views.h>
#include <morvel/platform.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench_display.h"
#include "bench_support.h"

namespace bench::scene {

// The frame every road draws into, and the program named in failures.
struct SceneOptions {
    const char* program = "bench";
    int width = 1024;
    int height = 768;
    bool readback = false;  // read the whole frame back at the end of every frame
};

inline SceneOptions& options()
{
    static SceneOptions o;
    return o;
}

// ---- The host's records ---------------------------------------------------------

// A wavy sheet cut into faces of about `face` triangles, each one strip, with
// its own vertices (faces share no vertex, as B-rep faces do not). The sheet
// lies in x, y within +-half, offset by (dx, dy). The records' arrays lie
// one after another in three pools, as a tessellator writing into one
// buffer leaves them, so that the face size alone differs between meshes.
struct Mesh {
    std::vector<float> positions, normals;
    std::vector<int32_t> runs;
    std::vector<_DfaceMesh> faces;
    size_t triangles = 0;

    double hostMb() const
    {
        const size_t bytes = 4 * (positions.size() + normals.size() + runs.size()) + faces.size() * sizeof(_DfaceMesh);
        return double(bytes) / (1024.0 * 1024.0);
    }
};

inline std::unique_ptr<Mesh> makeMesh(long triangles, int faceTriangles, float half = 100, float dx = 0, float dy = 0)
{
    auto m = std::make_unique<Mesh>();
    const int faceQuads = std::max(1, faceTriangles / 2);
    const long quads = std::max(1L, triangles / 2);
    // Rows of whole faces, about as many quads across as rows down.
    const long facesAcross = std::max(1L, long(std::lround(std::sqrt(double(quads)) / faceQuads)));
    const long columns = facesAcross * faceQuads;
    const long rows = std::max(1L, quads / columns);
    const size_t faces = size_t(rows * facesAcross), perFace = size_t(2 * (faceQuads + 1));
    m->positions.reserve(3 * faces * perFace);
    m->normals.reserve(3 * faces * perFace);
    m->runs.reserve(faces * (perFace + 1));
    std::vector<size_t> firstVertex, firstRun;
    for (long r = 0; r < rows; ++r)
        for (long f = 0; f < facesAcross; ++f) {
            firstVertex.push_back(m->positions.size() / 3);
            firstRun.push_back(m->runs.size());
            m->runs.push_back(int32_t(perFace));
            for (int c = 0; c <= faceQuads; ++c)
                for (int k = 0; k < 2; ++k) {
                    const float u = float(f * faceQuads + c) / float(columns);
                    const float v = float(r + 1 - k) / float(rows);
                    const float x = dx - half + 2 * half * u, y = dy - half + 2 * half * v;
                    const float s = 10.0f / half;
                    const float z = 0.05f * half * std::sin(x * s) * std::cos(y * s);
                    const float nx = -0.5f * std::cos(x * s) * std::cos(y * s);
                    const float ny = 0.5f * std::sin(x * s) * std::sin(y * s);
                    const float len = std::sqrt(nx * nx + ny * ny + 1);
                    m->positions.insert(m->positions.end(), {x, y, z});
                    m->normals.insert(m->normals.end(), {nx / len, ny / len, 1 / len});
                    m->runs.push_back(int32_t(2 * c + k));
                }
            m->triangles += size_t(2 * faceQuads);
        }
    for (size_t i = 0; i < faces; ++i) {
        _DfaceMesh f{};
        f.attributes.frontColor = {70, 130, 200};
        f.attributes.backColor = {200, 130, 70};
        f.attributes.specularColor = {255, 255, 255};
        f.attributes.diffusePct = 80;
        f.attributes.specularPct = 30;
        f.attributes.shininess = 40;
        f.attributes.host7 = 20;
        f.attributes.host12 = 15;
        f.precision = 1;
        f.count = 1;
        f.vertexCount = int32_t(perFace);
        f.indices = m->runs.data() + firstRun[i];
        f.positions = m->positions.data() + 3 * firstVertex[i];
        f.normals = m->normals.data() + 3 * firstVertex[i];
        m->faces.push_back(f);
    }
    return m;
}

// ---- The display --------------------------------------------------------------

// The minimal plain program: one fixed light, diffuse only, one side.
inline GLuint minimalProgram()
{
    return bench::plainProgram("#version 150 compatibility\nin vec3 p; in vec3 n; out float d;\n"
                   "void main(){ d = max(dot(normalize(gl_NormalMatrix*n), vec3(0,0,1)), 0.0);"
                   " gl_Position = gl_ModelViewProjectionMatrix*vec4(p,1); }\n",
                   "#version 150 compatibility\nin float d; out vec4 c;\n"
                   "void main(){ c = vec4(vec3(0.27,0.5,0.78)*(0.2+0.8*d),1); }\n");
}

// A plain program that lights the part as the library does: the same
// environment lights (eye-space directions, Blinn-Phong with the viewer on
// +z), both sides with their own colours, per pixel when the library lights
// per pixel, else per vertex. Written as a host would: the lights are
// constants, the material uniforms set once.
inline GLuint litProgram(bool perPixel)
{
    const YkDispPubVars& v = YkDispPubVars::get(nullptr);
    std::string lights = "void addLights(vec3 n, inout vec3 d, inout vec3 s){\n";
    for (const DspLight& l : v.lights) {
        if (!l.on)
            continue;
        char line[512];
        const float k = l.intensity / 255.0f;
        if (l.type == 1) {
            std::snprintf(line, sizeof line, " d += vec3(%f,%f,%f);\n", l.color.r * k, l.color.g * k, l.color.b * k);
        } else if (l.type == 6 || l.type == 2) {
            std::snprintf(line, sizeof line, " light(n, normalize(vec3(%f,%f,%f)), vec3(%f,%f,%f), d, s);\n",
                          -l.direction[0], -l.direction[1], -l.direction[2], l.color.r * k, l.color.g * k,
                          l.color.b * k);
        } else {
            std::fprintf(stderr, "%s: light type %d not in the plain program\n", options().program, l.type);
            std::exit(1);
        }
        lights += line;
    }
    lights += "}\n";
    const std::string model =
        "uniform float shininess;\n"
        "void light(vec3 n, vec3 l, vec3 c, inout vec3 d, inout vec3 s){ float nl = dot(n,l); if (nl <= 0.0) return;"
        " d += c*nl; float nh = dot(n, normalize(l+vec3(0,0,1))); if (nh > 0.0) s += c*pow(nh, shininess); }\n" +
        lights;
    const std::string head = "#version 150 compatibility\n";
    const std::string material = "uniform vec3 color, backColor, specularColor;\n";
    if (perPixel)
        return bench::plainProgram(head + "in vec3 p; in vec3 n; out vec3 en;\n"
                              "void main(){ en = gl_NormalMatrix*n; gl_Position = gl_ModelViewProjectionMatrix*vec4(p,1); }\n",
                       head + material + model +
                           "in vec3 en; out vec4 c;\n"
                           "void main(){ vec3 d = vec3(0), s = vec3(0); vec3 nn = normalize(en);"
                           " if (!gl_FrontFacing) nn = -nn; addLights(nn, d, s);"
                           " vec3 base = gl_FrontFacing ? color : backColor;"
                           " c = vec4(clamp(base*d + specularColor*s, 0.0, 1.0), 1.0); }\n");
    return bench::plainProgram(head + model +
                       "in vec3 p; in vec3 n; out vec3 fd, fs, bd, bs;\n"
                       "void main(){ vec3 nn = normalize(gl_NormalMatrix*n); fd = fs = bd = bs = vec3(0);"
                       " addLights(nn, fd, fs); addLights(-nn, bd, bs);"
                       " gl_Position = gl_ModelViewProjectionMatrix*vec4(p,1); }\n",
                   head + material +
                       "in vec3 fd, fs, bd, bs; out vec4 c;\n"
                       "void main(){ c = gl_FrontFacing ? vec4(clamp(color*fd + specularColor*fs, 0.0, 1.0), 1.0)"
                       " : vec4(clamp(backColor*bd + specularColor*bs, 0.0, 1.0), 1.0); }\n");
}

struct Display {
    bench::Headless headless = bench::startHeadless(options().program, options().width, options().height);
    std::unique_ptr<HbDi::Context> context;
    GLuint minimal = 0, lit = 0;
    // The plain road's own vertex array object: no array state of the
    // library's reaches what it draws.
    GLuint plainVao = 0;
    uint8_t background[3] = {};

    Display()
    {
        context = std::make_unique<HbDi::Context>();
        context->makeCurrent();
        bench::oneView(options().width, options().height);
        glViewport(0, 0, options().width, options().height);
        minimal = minimalProgram();
        lit = litProgram(TgVisualEnv[2] != 0);
        // The material of the sheet, as the library's face state has it.
        glUseProgram(lit);
        glUniform3f(glGetUniformLocation(lit, "color"), 70 / 255.0f * 0.8f, 130 / 255.0f * 0.8f, 200 / 255.0f * 0.8f);
        glUniform3f(glGetUniformLocation(lit, "backColor"), 200 / 255.0f, 130 / 255.0f, 70 / 255.0f);
        glUniform3f(glGetUniformLocation(lit, "specularColor"), 0.3f, 0.3f, 0.3f);
        glUniform1f(glGetUniformLocation(lit, "shininess"), 40.0f);
        glUseProgram(0);
        glGenVertexArrays(1, &plainVao);
        glBindVertexArray(plainVao);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glBindVertexArray(0);
        glClearColor(0.1f, 0.1f, 0.1f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, background);
    }
};

inline Display& display()
{
    static Display d;
    return d;
}

// ---- The library's road -----------------------------------------------------------

inline void addFaces(Mesh& m)
{
    for (_DfaceMesh& f : m.faces)
        diVBOBrepFace_Add(nullptr, 0, 0, 0, "", &f);
}

inline void endFrame()
{
    if (options().readback) {
        static std::vector<uint8_t> pixels;
        pixels.resize(size_t(options().width) * options().height * 4);
        glReadPixels(0, 0, options().width, options().height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    glFinish();
}

inline double libraryFrame(const char* name, int first, int count)
{
    const double t0 = bench::nowMs();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    diDrawSetupFaceOpaque();
    for (int id = first; id < first + count; ++id)
        diVBOBrepFace_Draw(name, id);
    endFrame();
    return bench::nowMs() - t0;
}

// ---- The plain road -------------------------------------------------------------

struct PlainBuffers {
    GLuint vbo = 0, ibo = 0;
    GLsizei indices = 0;
};

// Packs the host's records into one interleaved buffer (position, normal,
// two spare floats, as the library packs) and one index buffer, and uploads
// them: what a hand-written host program does with the same records.
inline void plainPack(const Mesh& m, std::vector<float>& packed, std::vector<uint32_t>& index)
{
    size_t vertices = 0, triangles = 0;
    for (const _DfaceMesh& f : m.faces) {
        vertices += size_t(f.vertexCount);
        triangles += size_t(std::max(0, std::abs(f.indices[0]) - 2));
    }
    packed.resize(8 * vertices);
    index.resize(3 * triangles);
    float* out = packed.data();
    uint32_t* tri = index.data();
    uint32_t base = 0;
    for (const _DfaceMesh& f : m.faces) {
        for (int v = 0; v < f.vertexCount; ++v) {
            std::memcpy(out, f.positions + 3 * v, 12);
            std::memcpy(out + 3, f.normals + 3 * v, 12);
            out[6] = out[7] = 0;
            out += 8;
        }
        const int32_t* s = f.indices + 1;
        for (int k = 0; k + 2 < f.indices[0]; ++k) {
            const uint32_t a = uint32_t(s[k]), b = uint32_t(s[k + 1]), c = uint32_t(s[k + 2]);
            if (k % 2 == 0) {
                tri[0] = base + a;
                tri[1] = base + b;
            } else {
                tri[0] = base + b;
                tri[1] = base + a;
            }
            tri[2] = base + c;
            tri += 3;
        }
        base += uint32_t(f.vertexCount);
    }
}

inline PlainBuffers plainUpload(const Mesh& m)
{
    std::vector<float> packed;
    std::vector<uint32_t> index;
    plainPack(m, packed, index);
    PlainBuffers b;
    b.indices = GLsizei(index.size());
    glGenBuffers(1, &b.vbo);
    glGenBuffers(1, &b.ibo);
    glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(packed.size() * 4), packed.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(index.size() * 4), index.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    return b;
}

// One part's draw in the plain road's array object and program, bound by
// the caller.
inline void plainDraw(const PlainBuffers& b)
{
    glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 32, nullptr);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<const void*>(12));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
    glDrawElements(GL_TRIANGLES, b.indices, GL_UNSIGNED_INT, nullptr);
}

inline void plainDone()
{
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glUseProgram(0);
    diShdrOff();
}

inline void plainDelete(PlainBuffers& b)
{
    glDeleteBuffers(1, &b.vbo);
    glDeleteBuffers(1, &b.ibo);
    b = {};
}

// The same pass state as the library's face pass, then the host's own
// program; the library is told that no program of its own is in use.
inline double plainFrame(GLuint program, const std::vector<PlainBuffers>& buffers)
{
    const double t0 = bench::nowMs();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    diDrawSetupFaceOpaque();
    glUseProgram(program);
    glBindVertexArray(display().plainVao);
    for (const PlainBuffers& b : buffers)
        plainDraw(b);
    endFrame();
    const double t = bench::nowMs() - t0;
    plainDone();
    return t;
}

// Share of the frame's pixels that the last frame covered.
inline double coverage()
{
    return bench::coverage(0, 0, options().width, options().height, display().background);
}

// ---- Assemblies: one part or many, uploaded and drawn by either road --------

using Parts = std::vector<std::unique_ptr<Mesh>>;

// `count` parts of `triangles` each in faces of `face`, on a square grid
// filling the view; a single part fills it alone.
inline Parts makeParts(int count, long triangles, int face)
{
    Parts parts;
    if (count == 1) {
        parts.push_back(makeMesh(triangles, face));
        return parts;
    }
    const int across = int(std::ceil(std::sqrt(double(count))));
    const float cell = 200.0f / float(across);
    for (int i = 0; i < count; ++i) {
        const float x = -100 + cell * (float(i % across) + 0.5f), y = -100 + cell * (float(i / across) + 0.5f);
        parts.push_back(makeMesh(triangles, face, 0.45f * cell, x, y));
    }
    return parts;
}

// The library's upload: each part's faces added and created; the create
// draws the new part once.
inline void libraryUpload(const Parts& parts, const char* name)
{
    int id = 1;
    for (const auto& m : parts) {
        addFaces(*m);
        diVBOBrepFace_Create(name, id++);
    }
    glFinish();
}

inline void libraryDelete(const char* name, size_t count)
{
    for (size_t id = 1; id <= count; ++id)
        diVBOBrep_Delete(name, int(id));
}

// The plain upload with one draw a part: each part packed, uploaded and
// drawn once, as the library's create does.
inline std::vector<PlainBuffers> plainUploadAll(const Parts& parts)
{
    std::vector<PlainBuffers> out;
    out.reserve(parts.size());
    diDrawSetupFaceOpaque();
    glUseProgram(display().lit);
    glBindVertexArray(display().plainVao);
    for (const auto& m : parts) {
        out.push_back(plainUpload(*m));
        plainDraw(out.back());
    }
    glFinish();
    plainDone();
    return out;
}

inline void plainDeleteAll(std::vector<PlainBuffers>& buffers)
{
    for (PlainBuffers& b : buffers)
        plainDelete(b);
    buffers.clear();
}

}  // namespace bench::scene
