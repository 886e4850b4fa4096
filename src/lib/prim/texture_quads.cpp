// Textured quads: one unit square placed and sized by a matrix, with an
// image from the current context's decal cache or plain in its colour. On
// the shader path a quad shader applies the placement and the standard quad
// buffer draws it once it exists; otherwise, and for the first quad that
// makes that buffer, the square goes to the device as one triangle strip.
#include <morvel/disp/callbacks.h>
#include <morvel/disp/dispatch.h>
#include <morvel/disp/entity_shaders.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/level.h>
#include <morvel/disp/maths.h>
#include <morvel/disp/presets.h>
#include <morvel/disp/prim.h>
#include <morvel/disp/shader_matrices.h>
#include <morvel/disp/shader_uniforms.h>
#include <morvel/disp/textures.h>
#include <morvel/disp/utilities.h>
#include <morvel/disp/vars.h>
#include <morvel/disp/vbo.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "kernel/kernel.h"
#include "prim/prim.h"

namespace {

using kernel::pub;

constexpr int kShaderLevel = 20;
constexpr uint8_t kFacetsClass = 3;
constexpr int32_t kShadedFaces = 1;  // displayMode while a quad draws
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kMinTextureScale = 1e-12;
constexpr uint8_t kAttributesCurrent = 0x01;  // head flag: the device has them

// Texture modes of the record: the fixed path's environments 0 to 5.
constexpr int32_t kModeModulate = 3;
constexpr int32_t kModeReplace = 4;
constexpr int32_t kModeAdd = 5;
constexpr int32_t kModeCount = 6;

// diShdrSetMat modes.
constexpr int kMatProjModelView = 1;
constexpr int kMatModelScreen = 2;

// The unit square as one strip: (0, 1), (0, 0), (1, 1), (1, 0), facing +z,
// texture coordinates equal to the corner.
constexpr float kSquarePositions[12] = {0, 1, 0, 0, 0, 0, 1, 1, 0, 1, 0, 0};
constexpr float kSquareTexCoords[8] = {0, 1, 0, 0, 1, 1, 1, 0};
constexpr int32_t kSquareRun[5] = {4, 0, 1, 2, 3};

// Outside 0 to 1 an opacity means nothing: clamped, a NaN as none.
float clampedOpacity(float opacity)
{
    if (!(opacity > 0.0f))
        return 0.0f;
    return std::min(opacity, 1.0f);
}

// Transparency percent of the face attributes: 100 minus the opacity in
// percent, truncated.
uint8_t transparencyOf(float opacity)
{
    return static_cast<uint8_t>(100 - static_cast<int>(opacity * 100.0f));
}

TeShaderType quadShader(bool textured, bool twoDimensional)
{
    if (twoDimensional)
        return textured ? kShdrQuad2Texture : kShdrQuad2;
    return textured ? kShdrQuad3Texture : kShdrQuad3;
}


// The square as a strip to the device: below the shader levels already
// placed (positions by the placement, normals by its rotation), from them
// in its local frame for the shader to place.
void drawSquare(YkDispPubVars& v, const DshadeAt& face, const _Dmatrix3& placement, bool placed)
{
    float positions[12], normals[12];
    std::copy(std::begin(kSquarePositions), std::end(kSquarePositions), positions);
    double normal[3] = {0, 0, 1};
    if (placed) {
        for (int k = 0; k < 4; ++k)
            diXformPt3(&placement, positions + 3 * k);
        diXformDir(&placement, normal);
        diV3Normalize(normal);
    }
    for (int k = 0; k < 4; ++k)
        for (int c = 0; c < 3; ++c)
            normals[3 * k + c] = static_cast<float>(normal[c]);
    _DfaceMesh mesh{};
    mesh.attributes = face;
    // The shader path sent them already, before its own colour.
    if (!placed)
        mesh.attributes.flags |= kAttributesCurrent;
    mesh.precision = 1;
    mesh.texComponents = 2;
    mesh.count = 1;
    mesh.vertexCount = 4;
    mesh.indices = kSquareRun;
    for (int c = 0; c < 3; ++c) {
        mesh.boxMin[c] = 0.0f;
        mesh.boxMax[c] = 1.0f;
    }
    mesh.positions = positions;
    mesh.normals = normals;
    mesh.texCoords = kSquareTexCoords;
    if (v.primTable.triStrip3UI)
        v.primTable.triStrip3UI(nullptr, TgVBOID_Quad_Standard, &mesh);
}

}  // namespace

int textureQuadPlacement(const _DtextureQuad3* quad, _Dmatrix3* placement)
{
    if (!quad || !placement)
        return 0;
    _Dmatrix3 size = TgIdentMat;
    size.m[0][0] *= quad->width;
    size.m[1][1] *= quad->height;
    size.flag = 0;
    diMultMat(&quad->frame, &size, placement);
    return 0;
}

int drawTextureQuad(const _DtextureQuad3* quad, int twoDimensional)
{
    YkDispPubVars& v = pub();
    if (!quad || v.drawClass != kFacetsClass)
        return 0;
    const int32_t keptDisplayMode = v.displayMode;
    const float opacity = clampedOpacity(quad->opacity);
    const uint8_t transparency = transparencyOf(opacity);
    if (diDrawTransCheck(transparency) != 0)
        return 0;
    DshadeAt face = prim::glyphFace(quad->head, 90);
    face.transparency = transparency;
    _Dmatrix3 placement{};
    textureQuadPlacement(quad, &placement);

    const bool textured = quad->imageName && quad->imageName[0] != '\0' &&
                          quad->textureScale[0] > kMinTextureScale && quad->textureScale[1] > kMinTextureScale;
    if (textured) {
        // Beyond the table of texture environments a mode means nothing.
        const int32_t mode = std::clamp(quad->textureMode, int32_t{0}, kModeCount - 1);
        const uint8_t* key = quad->colorKeyOn ? &quad->colorKey.r : nullptr;
        DecalEntry* entry = nullptr;
        if (diTxtrDecalEnable(2, mode, quad->filter, 1, opacity, key, quad->imageName, &entry) != 0) {
            diTxtrDisable();
            return 0;
        }
        _Dmatrix3 unit = TgIdentMat;
        unit.flag = 0;
        diTxtrMatSet(0, &unit);
    }
    v.displayMode = kShadedFaces;

    const bool shaders = TgDisplayLevel >= kShaderLevel;
    const bool ownShader = shaders && !v.quadShaderHeld;
    bool drawn = false;
    if (shaders) {
        const int matrixMode = twoDimensional ? kMatModelScreen : kMatProjModelView;
        if (ownShader) {
            diShdrOn(quadShader(textured, twoDimensional != 0), placement, matrixMode);
            if (textured)
                diShdrSetTextureScale(static_cast<float>(quad->textureScale[0]),
                                      static_cast<float>(quad->textureScale[1]));
        } else {
            diShdrSetMat(placement, matrixMode);
        }
        if (v.devTable.setFaceAttributes)
            v.devTable.setFaceAttributes(&face);
        diShdrSetUniform("ykuTextureMat", placement);
        diShdrSetMat_ModelView();
        diShdrSetColor(quad->head.color);
        drawn = diVBOFace_Draw(TgVBOID_Quad_Standard) != 0;
    }
    if (!drawn) {
        if (!shaders && twoDimensional) {
            const prim::ViewPixelProjection pixels(v.curView);
            drawSquare(v, face, placement, true);
        } else {
            drawSquare(v, face, placement, !shaders);
        }
    }
    if (textured)
        diTxtrDisable();
    if (ownShader)
        diShdrOff();
    v.displayMode = keptDisplayMode;
    return 0;
}

int doTextureQuad2(void* record)
{
    const auto* r = static_cast<const _DtextureQuad2*>(record);
    if (!r)
        return 0;
    _DtextureQuad3 q{};
    q.head = r->head;
    q.frame = TgIdentMat;
    if (r->rotation != 0.0)
        diRotMat(0, 0, 1, r->rotation * kDegToRad, &q.frame);
    q.frame.flag = 0;
    for (int c = 0; c < 3; ++c)
        q.frame.m[c][3] = r->origin[c];
    q.colorKey = r->colorKey;
    q.colorKeyOn = r->colorKeyOn;
    q.imageName = r->imageName;
    q.opacity = r->opacity;
    q.width = r->width;
    q.height = r->height;
    q.filter = 1;
    q.scaleGiven = r->scaleGiven;
    // A highlighted item shows its image over the highlight colour.
    if (TgDspPtrs.hiliteActive && TgDspPtrs.hiliteActive() != 0)
        q.textureMode = r->colorKeyOn ? kModeAdd : kModeModulate;
    else
        q.textureMode = r->textureMode == 0 ? kModeReplace : r->textureMode;
    q.textureScale[0] = r->scaleGiven ? r->textureScale[0] : 1.0;
    q.textureScale[1] = r->scaleGiven ? r->textureScale[1] : 1.0;
    return drawTextureQuad(&q, 1);
}

int doTextureQuad3(void* record)
{
    const auto* q = static_cast<const _DtextureQuad3*>(record);
    // Both sides of the quad show; the culling of the pass comes back after.
    const bool culled = glIsEnabled(GL_CULL_FACE) == GL_TRUE;
    GLint culledFaces = GL_BACK;
    glGetIntegerv(GL_CULL_FACE_MODE, &culledFaces);
    diDrawSetupCullNone();
    const int result = drawTextureQuad(q, 0);
    if (!culled)
        diDrawSetupCullNone();
    else if (culledFaces == GL_FRONT)
        diDrawSetupCullFront();
    else
        diDrawSetupCullBack();
    return result;
}

// Below the shader levels a screen quad's pixels are mapped as the quad
// shaders map them: view pixels from the lower left, depth as given.
prim::ViewPixelProjection::ViewPixelProjection(const DspView* view) : on_(view != nullptr)
{
    if (!on_)
        return;
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, view->devWidth, 0, view->devHeight, 1, -1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

void prim::ViewPixelProjection::atDepth(float z)
{
    if (!on_)
        return;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0, 0, z);
}

prim::ViewPixelProjection::~ViewPixelProjection()
{
    if (!on_)
        return;
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}
