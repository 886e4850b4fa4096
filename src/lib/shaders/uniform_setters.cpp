// Uniform setters on the program in use: colours, face material, clipping,
// highlight and render-texture echo, written straight into DspShdrActive.
#include <morvel/disp/sections.h>
#include <morvel/disp/shader_uniforms.h>

#include <morvel/disp/callbacks.h>
#include <morvel/disp/config.h>
#include <morvel/disp/gldev.h>
#include <morvel/disp/glsl.h>
#include <morvel/disp/level.h>
#include <morvel/disp/shader.h>
#include <morvel/disp/vars.h>
#include <morvel/gl.h>

#include "entity_internal.h"

#include <cstring>

namespace {

// Writes uniforms into whichever program is active and skips the write when there is none. The
// face attribute setters first store the value in the shared display variables and then send it,
// so diShdrSetAt_Face can later load the whole material into a newly activated program. Setters
// that touch clipping first make sure the program can clip, which may replace the active program.
// The echo setter binds twelve depth textures and hands back texture unit 0.
constexpr uint8_t kClassFaces = 1;
constexpr uint8_t kClassWires = 2;
constexpr int kColorMapUnit = 13;
constexpr int kToolDepthUnit = 0;
constexpr int kBaseDepthUnit = 6;

using HbDi::activeProgram;
using HbDi::UniformName;
using kernel::pub;

// The face material group, set at every group of a part-face draw.
const UniformName kColor("ykuColor");
const UniformName kBackColor("ykuBackColor");
const UniformName kSpecularColor("ykuSpecularColor");
const UniformName kShininess("ykuShininess");
const UniformName kAlpha("ykuAlpha");
const UniformName kEmission("ykuEmission");

_Dcolorf scaled(const _Dcolorf& c, float f)
{
    return {c.r * f, c.g * f, c.b * f};
}

_Dcolorf fromBytes(const _Dcolor& c)
{
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f};
}

// The render-texture echo's own test of whether it runs, until the echo
// module provides it.
bool echoRunning(const YkDispPubVars& v)
{
    // The section state may be null, which counts as no section; an enabled section rules the echo
    // out.
    const DynSectionState* section = v.dynSection.state();
    return v.limitsFrozen == 1 && v.displayMode == 1 && v.echoActive == 0 && !(section && section->enabled);
}

bool profileSectionRunning() { return diProfSectActive() != 0; }

// The face program without the clip test stands in only while nothing can
// be cut: before clipping reaches the program in use, the face shader is
// switched on again, which gives it the general program.
void programForClipping()
{
    // The cheap tests come first. diShaderOn also reloads the matrices and the echo uniforms, so
    // the replacement program starts with them set.
    if (TgDspShdrActiveId != 0 && HbDi::isUnclippedProgram(DspShdrActive) && HbDi::clipCanCut(pub()))
        diShaderOn(kShdrFace);
}

bool isClipUniform(const char* name)
{
    // The first test compares seven characters only, so it accepts every name that begins with
    // ykuClip, whatever follows; the second needs the whole name.
    return std::strncmp(name, "ykuClip", 7) == 0 || std::strcmp(name, "ykuCompIsExclude") == 0;
}

}  // namespace

void diShdrSetColor(const _Dcolor& color)
{
    if (HbDi::GLSLProgram* program = activeProgram())
        program->setUniform(kColor, color);
}

void diShdrSetColor(const _Dcolorf& color)
{
    if (HbDi::GLSLProgram* program = activeProgram())
        program->setUniform(kColor, color);
}

void diShdrSetColorCorners(const _Dcolor* topLeft, const _Dcolor* topRight, const _Dcolor* bottomLeft,
                           const _Dcolor* bottomRight)
{
    HbDi::GLSLProgram* program = activeProgram();
    // All four corners or none: one missing pointer leaves the previous gradient whole instead of
    // mixing old and new corners.
    if (!program || !topLeft || !topRight || !bottomLeft || !bottomRight)
        return;
    program->setUniform("ykuColorTopLeft", *topLeft);
    program->setUniform("ykuColorTopRight", *topRight);
    program->setUniform("ykuColorBottomLeft", *bottomLeft);
    program->setUniform("ykuColorBottomRight", *bottomRight);
}

void diShdrSetAlign()
{
    HbDi::GLSLProgram* program = activeProgram();
    const YkDispPubVars& v = pub();
    // Only face drawing takes the align colour, and a host highlight suppresses it.
    if (!program || v.drawClass != kClassFaces || v.hostHilite != 0)
        return;
    if (!TgDspPtrs.colorById || !TgDspPtrs.alignColorId)
        return;
    // Zeroed first, so the uniform gets black rather than stray bytes if the host call writes
    // nothing.
    _Dcolor color{};
    TgDspPtrs.colorById(*TgDspPtrs.alignColorId, &color);
    program->setUniform("ykuAlignColor", color);
}

void diShdrSetHilite(int showTexture)
{
    HbDi::GLSLProgram* program = activeProgram();
    // Wires are skipped here, while every other draw class goes on.
    if (!program || pub().drawClass == kClassWires)
        return;
    // Without the host's mode variable ykuMode keeps the value the program already holds.
    if (TgDspPtrs.hiliteMode)
        program->setUniform("ykuMode", static_cast<int>(*TgDspPtrs.hiliteMode));
    program->setUniform("ykuHilightMode", static_cast<int>(TgHilightMode));
    if (TgDspPtrs.hiliteColor) {
        _Dcolor color{};
        TgDspPtrs.hiliteColor(&color);
        program->setUniform("ykuHilightColor", color);
    } else {
        // Without the host's entry a highlighted face keeps its own colour,
        // as a highlighted wire does; the program's default would be black.
        program->setUniform("ykuHilightColor", pub().faceColor);
    }
    program->setUniform("ykuShowTexture", showTexture);
    if (showTexture != 0) {
        // Unit 13 lies above the echo's depth maps, which take units 0 to 11, so both sets of
        // bindings can stay in place together.
        program->setTexture2D("ykuColorMap", YkDispPriVars::get(nullptr).textureLast, kColorMapUnit);
        // Binding went through unit 13; later texture calls expect unit 0.
        YkGLActiveTexture(0);
    }
}

void diShdrSetTextureScale(float u, float v)
{
    HbDi::GLSLProgram* program = activeProgram();
    if (!program || pub().drawClass == kClassWires)
        return;
    program->setUniform("ykuTextureScale", std::vector<float>{u, v});
}

void diShdrSetCutColorFlag(int flag)
{
    HbDi::GLSLProgram* program = activeProgram();
    // The reverse of the texture setters: this uniform is sent for wires only.
    if (program && pub().drawClass == kClassWires)
        program->setUniform("ykuCutColorFlag", flag);
}

void diShdrSetUniform(const char* name, int value)
{
    // This has to run before the program is fetched below, because it may switch to another one
    // and the value would then land in the program just left.
    if (name && isClipUniform(name))
        programForClipping();
    HbDi::GLSLProgram* program = activeProgram();
    if (program && name)
        program->setUniform(name, value);
}

void diShdrSetUniform(const char* name, float value)
{
    // Same order as in the integer form: settle the program first, then fetch it.
    if (name && isClipUniform(name))
        programForClipping();
    HbDi::GLSLProgram* program = activeProgram();
    if (program && name)
        program->setUniform(name, value);
}

void diShdrSetAt_Face()
{
    HbDi::GLSLProgram* program = activeProgram();
    if (!program)
        return;
    const YkDispPubVars& v = pub();
    // The strength is multiplied into the colour here, so the program receives one finished
    // colour. The stored colour stays unscaled and can be combined with a new strength later.
    program->setUniform(kColor, scaled(v.faceColor, v.faceDiffuse));
    program->setUniform(kBackColor, v.faceBackColor);
    program->setUniform(kSpecularColor, scaled(v.faceSpecularColor, v.faceSpecular));
    program->setUniform(kShininess, v.faceShininess);
    // The display variables hold transparency, the program wants opacity: a transparency of 0.3 is
    // sent as 0.7.
    program->setUniform(kAlpha, 1.0f - v.faceTransparency);
    program->setUniform(kEmission, v.faceEmission);
}

void diShdrSetAt_FaceColorFront(int percent, const _Dcolor& color)
{
    YkDispPubVars& v = pub();
    // Stored even when no program is active, so the next diShdrSetAt_Face picks it up. For 80
    // percent and the bytes 255, 0, 0 the variables hold 0.8 and (1, 0, 0), and the uniform
    // becomes (0.8, 0, 0).
    v.faceDiffuse = percent / 100.0f;
    v.faceColor = fromBytes(color);
    if (HbDi::GLSLProgram* program = activeProgram())
        program->setUniform(kColor, scaled(v.faceColor, v.faceDiffuse));
}

void diShdrSetAt_FaceColorSpecular(int percent, const _Dcolor& color)
{
    YkDispPubVars& v = pub();
    // Strength and colour are kept apart here as for the front colour, and only their product is
    // sent.
    v.faceSpecular = percent / 100.0f;
    v.faceSpecularColor = fromBytes(color);
    if (HbDi::GLSLProgram* program = activeProgram())
        program->setUniform(kSpecularColor, scaled(v.faceSpecularColor, v.faceSpecular));
}

void diShdrSetAt_FaceColorBack(const _Dcolor& color)
{
    YkDispPubVars& v = pub();
    // The back colour has no strength of its own and goes out unscaled.
    v.faceBackColor = fromBytes(color);
    if (HbDi::GLSLProgram* program = activeProgram())
        program->setUniform(kBackColor, v.faceBackColor);
}

void diShdrSetAt_FaceEmission(int percent)
{
    YkDispPubVars& v = pub();
    v.faceEmission = percent / 100.0f;
    if (HbDi::GLSLProgram* program = activeProgram())
        program->setUniform(kEmission, v.faceEmission);
}

void diShdrSetAt_FaceShininess(int shininess)
{
    YkDispPubVars& v = pub();
    // Taken as it is, not as a percentage like its neighbours.
    v.faceShininess = static_cast<float>(shininess);
    if (HbDi::GLSLProgram* program = activeProgram())
        program->setUniform(kShininess, v.faceShininess);
}

void diShdrSetAt_FaceTransparency(int percent)
{
    YkDispPubVars& v = pub();
    // Percent to fraction, then inverted on sending: 25 becomes 0.25 here and an alpha of 0.75 in
    // the program.
    v.faceTransparency = percent / 100.0f;
    if (HbDi::GLSLProgram* program = activeProgram())
        program->setUniform(kAlpha, 1.0f - v.faceTransparency);
}

void diShdrSetClipPlanes()
{
    // May replace the active program, so the fetch has to follow it.
    programForClipping();
    HbDi::GLSLProgram* program = activeProgram();
    if (!program)
        return;
    // clipGroup supplies names and values; the generic lambda lets each value reach the setUniform
    // overload for its type.
    HbDi::clipGroup(pub(), [program](const char* name, const auto& value) { program->setUniform(name, value); });
}

void diShdrSetRTEcho()
{
    // No level test: the echo may be refreshed wherever a program is in use.
    HbDi::GLSLProgram* program = DspShdrActive;
    if (TgDspShdrActiveId == 0 || !program)
        return;
    const YkDispPubVars& v = pub();
    const bool profile = profileSectionRunning();
    // The host is asked once, and a missing query counts as no.
    const bool toolAsks = TgDspPtrs.echoToolQuery && TgDspPtrs.echoToolQuery() != 0;
    // A profile section is enough by itself. Otherwise the echo must be running with a positive
    // combine mode, and either the tool asks for it or an echo drawing is under way.
    if (!(profile || (echoRunning(v) && v.rteCombine > 0 && (toolAsks || v.rteDrawing != 0)))) {
        // Uniforms stay in a program between uses, so the echo has to be switched off explicitly
        // or an earlier 1 would persist.
        program->setUniform("ykuRTEcho", 0);
        return;
    }
    static const char* const kBaseMaps[6] = {"ykuDepthBase1Map", "ykuDepthBase2Map", "ykuDepthBase3Map",
                                             "ykuDepthBase4Map", "ykuDepthBase5Map", "ykuDepthBase6Map"};
    static const char* const kToolMaps[6] = {"ykuDepth1Map", "ykuDepth2Map", "ykuDepth3Map",
                                             "ykuDepth4Map", "ykuDepth5Map", "ykuDepth6Map"};
    // Base maps come from textures 0 to 5 and go to units 6 to 11; the tool maps below come from
    // textures 6 to 11 and go to units 0 to 5.
    for (int i = 0; i < 6; ++i)
        program->setTexture2D(kBaseMaps[i], v.rteTextures[i], kBaseDepthUnit + i);
    for (int i = 0; i < 6; ++i)
        program->setTexture2D(kToolMaps[i], v.rteTextures[6 + i], kToolDepthUnit + i);
    // The tool maps leave unit 5 active; the callers expect unit 0.
    YkGLActiveTexture(0);
    if (profile) {
        // A profile section uses fixed echo and combine values and is the only case that passes
        // the clipped mode on.
        program->setUniform("ykuRTEcho", 1);
        program->setUniform("ykuRTEchoCombine", 2);
        program->setUniform("ykuDynSectClpdMode", static_cast<int>(v.dynSectClippedMode));
    } else {
        // limitsFrozen is 1 whenever this branch is reached, since echoRunning requires it.
        program->setUniform("ykuRTEcho", static_cast<int>(v.limitsFrozen));
        program->setUniform("ykuRTEchoCombine", static_cast<int>(v.rteCombine));
        program->setUniform("ykuDynSectClpdMode", 0);
    }
    // Without a window the size uniforms keep their earlier values.
    if (v.dspWin) {
        program->setUniform("ykuWidth", static_cast<float>(v.dspWin->width));
        program->setUniform("ykuHeight", static_cast<float>(v.dspWin->height));
    }
}
