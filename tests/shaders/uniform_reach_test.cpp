// Every value the library sends to an entity or analysis program reaches a
// stage that declares it, except the groups the switch-on sends to every
// program whatever it links (documented with their setters).
#include "entity_fixture.h"

#include <morvel/disp/analysis.h>
#include <morvel/disp/callbacks.h>
#include <morvel/disp/dispatch.h>

#include <map>
#include <set>
#include <string>

namespace {

using morvel::test::EntityShaderTest;

// Names a program was sent or asked for and does not declare; each check
// switches one program on.
std::set<std::string> gMissed;
void recordMissed(const HbDi::GLSLProgram&, const std::string& name) { gMissed.insert(name); }

// What every switch-on sends whatever the program links: the matrices
// (diShdrSetMat_ModelView and diShdrSetMat_ProjModelView), the
// render-texture echo (diShdrSetRTEcho) and the section group, whose planes
// only the clip stages of the planes' forms declare.
const std::set<std::string> kSentToEveryProgram = {
    "ykuModelMat", "ykuModelViewMat", "ykuProjModelViewMat", "ykuRTEcho",
    "ykuClipIsOn", "ykuClipMode", "ykuCompIsExclude",
    "ykuClipPlane0", "ykuClipPlane1", "ykuClipPlane2", "ykuClipPlane3", "ykuClipPlane4", "ykuClipPlane5",
    "ykuClipPlane0IsOn", "ykuClipPlane1IsOn", "ykuClipPlane2IsOn", "ykuClipPlane3IsOn", "ykuClipPlane4IsOn",
    "ykuClipPlane5IsOn",
};

// Values a class sends with a group it shares with others, to a program
// that has no use for them (documented where the class queues them).
const std::map<std::string, std::set<std::string>> kSharedGroupOnly = {
    // The face material group whole; its eye light has no specular term.
    {"FacePreHilight", {"ykuSpecularColor", "ykuShininess"}},
    // The display switches of the colour-mapped shaders; the legend is unlit.
    {"Legend", {"ykuLightOn"}},
};

_Dcolor* hiliteGreen(_Dcolor* c)
{
    *c = {0, 255, 0};
    return c;
}
int32_t gHostHiliteMode = 1;
int everyAnalysis(int) { return 1; }
int32_t gAlignId = 3;
int colourOfId(int, _Dcolor* c)
{
    *c = {10, 20, 30};
    return 0;
}

class UniformReach : public EntityShaderTest {
protected:
    void SetUp() override
    {
        EntityShaderTest::SetUp();
        saved_ = TgDspPtrs;
        TgDspPtrs.hiliteColor = hiliteGreen;
        TgDspPtrs.hiliteMode = &gHostHiliteMode;
        TgDspPtrs.analysisQuery = everyAnalysis;
        TgDspPtrs.colorById = colourOfId;
        TgDspPtrs.alignColorId = &gAlignId;
        TgDspPtrs.transPassOff = nullptr;
        HbDi::GLSLProgram::undeclared = recordMissed;
    }
    void TearDown() override
    {
        HbDi::GLSLProgram::undeclared = nullptr;
        diShdrDelAllAnalysis();
        TgDspPtrs = saved_;
        EntityShaderTest::TearDown();
    }

    // What the program switched on missed beyond the groups sent to every
    // program and the shared groups it has no use for.
    static std::set<std::string> missedBeyondTheGroups(const std::string& shader)
    {
        const auto shared = kSharedGroupOnly.find(shader);
        std::set<std::string> left;
        for (const std::string& name : gMissed)
            if (!kSentToEveryProgram.count(name) && !(shared != kSharedGroupOnly.end() && shared->second.count(name)))
                left.insert(name);
        return left;
    }
    static std::string activeName()
    {
        for (const auto& [name, program] : TgShdrPrograms)
            if (program && program->id() == TgDspShdrActiveId)
                return name;
        return "?";
    }

    TsDspPtrs saved_{};
};

TEST_F(UniformReach, EveryEntityProgramDeclaresWhatItsShaderSends)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    YkDispPriVars::get(nullptr).textureLast = static_cast<int32_t>(texture);
    for (int type = 0; type < kShdrTypeCount; ++type) {
        gMissed.clear();
        diShaderOn(static_cast<TeShaderType>(type));
        ASSERT_NE(TgDspShdrActiveId, 0u) << type;
        // The setters the library calls on this program once it is on.
        if (type == kShdrFaceHilight || type == kShdrFacePreHilight) {
            // The host's highlight values, the colour map with them.
            diShdrSetHilite(1);
            gMissed.erase("ykuMode");  // sent for the host's own programs
        }
        if (type == kShdrQuad2Texture || type == kShdrQuad3Texture)
            diShdrSetTextureScale(2, 3);
        if (type == kShdrCut) {
            pub().drawClass = 2;
            diShdrSetCutColorFlag(1);
            pub().drawClass = 1;
        }
        const std::string name = activeName();
        const std::set<std::string> left = missedBeyondTheGroups(name);
        EXPECT_TRUE(left.empty()) << name << ": " << ::testing::PrintToString(left);
        diShdrOff();
    }
    glDeleteTextures(1, &texture);
}

TEST_F(UniformReach, EveryAnalysisProgramDeclaresWhatItsShaderSends)
{
    for (int kind : {2, 5}) {  // the legend sends its draft zones only for draft
        pub().analysisVars.TgAnalzTyp = kind;
        for (int type = kAnalysisAlign; type <= kAnalysisThickness; ++type) {
            gMissed.clear();
            diShaderAnalysisOn(type);
            ASSERT_NE(TgDspShdrActiveId, 0u) << type;
            if (type == kAnalysisAlign)
                diShdrSetAlign();  // the host's colour of the face it aligns to
            const std::string name = activeName();
            const std::set<std::string> left = missedBeyondTheGroups(name);
            EXPECT_TRUE(left.empty()) << name << " kind " << kind << ": " << ::testing::PrintToString(left);
            diShdrOff();
        }
    }
}

}  // namespace
