// The analysis and material variables of the public block: one table gives
// their dictionary names, places and start values.
#include <cstring>
#include <iterator>

#include "kernel.h"

namespace kernel {
namespace {

// One table serves both lookup by name and start-up: a row ties a dictionary name to a type tag, a
// byte offset into YkAnalysisVars and a start value held as a double. analysisVarTable hands the
// rows out, and analysisVarsInit walks the same rows to fill a block. The offset comes from
// offsetof, so a row follows its field when the struct is rearranged.
#define AV(field) offsetof(YkAnalysisVars, field)
using VT = VarType;

// The type tag decides how many bytes are written at the offset, so it must match the field's real
// type: a Double row over a 32-bit field would also overwrite its neighbour. Colours are packed
// with red in the low byte, so 0x0000ff is red and 0xff0000 is blue.
constexpr AnalysisVar kVars[] = {
    {"TgAnalzBands", VT::Int, AV(TgAnalzBands), 100},
    {"TgAnalzZClr", VT::Color, AV(TgAnalzZClr), 0x000000},
    {"TgAnalzClr1", VT::Color, AV(TgAnalzClr[0]), 0x00ff00},
    {"TgAnalzClr2", VT::Color, AV(TgAnalzClr[1]), 0x0000ff},
    {"TgAnalzClr3", VT::Color, AV(TgAnalzClr[2]), 0xff0000},
    {"TgAnalzClr4", VT::Color, AV(TgAnalzClr[3]), 0xff00ff},
    {"TgAnalzClr5", VT::Color, AV(TgAnalzClr[4]), 0x606060},
    {"TgAnalzClr6", VT::Color, AV(TgAnalzClr[5]), 0xffca5f},
    {"TgAnalzClr7", VT::Color, AV(TgAnalzClr[6]), 0xa6a6ff},
    {"TgAnalzGauMax", VT::Double, AV(TgAnalzGauMax), 0.01},
    {"TgAnalzMeanMax", VT::Double, AV(TgAnalzMeanMax), 0.01},
    {"TgAnalZDir", VT::Int, AV(TgAnalZDir), 1},
    {"TgAnalzDrf", VT::Double, AV(TgAnalzDrf), 3.0},
    {"TgAnalzAngle3", VT::Double, AV(TgAnalzAngle3), 0},
    {"TgAnalzAngle4", VT::Double, AV(TgAnalzAngle4), 0},
    {"TgAnalzAngle6", VT::Double, AV(TgAnalzAngle6), 0.5},
    {"TgAnalzAngle7", VT::Double, AV(TgAnalzAngle7), -0.5},
    {"TgAnalzLines", VT::Int, AV(TgAnalzLines), 0},
    {"TgAnalzLite", VT::Int, AV(TgAnalzLite), 1},
    {"TgAnalZNum", VT::Int, AV(TgAnalZNum), 10},
    {"TgAnalzRadMax", VT::Double, AV(TgAnalzRadMax), 50.0},
    {"TgAnalzRadMin", VT::Double, AV(TgAnalzRadMin), 0},
    {"YgFaceAnalzTyp", VT::Int, AV(YgFaceAnalzTyp), 6},
    {"YgAnalzThkPrior", VT::Int, AV(YgAnalzThkPrior), 0},
    {"YgAnalzThkMax", VT::Double, AV(YgAnalzThkMax), 1000.0},
    {"YgAnalzThkMin", VT::Double, AV(YgAnalzThkMin), 0},
    {"TgAnalzClrShow1", VT::Int, AV(TgAnalzClrShow[0]), 1},
    {"TgAnalzClrShow2", VT::Int, AV(TgAnalzClrShow[1]), 1},
    {"TgAnalzClrShow3", VT::Int, AV(TgAnalzClrShow[2]), 1},
    {"TgAnalzClrShow4", VT::Int, AV(TgAnalzClrShow[3]), 1},
    {"TgAnalzClrShow5", VT::Int, AV(TgAnalzClrShow[4]), 1},
    {"TgAnalzClrShow6", VT::Int, AV(TgAnalzClrShow[5]), 1},
    {"TgAnalzClrShow7", VT::Int, AV(TgAnalzClrShow[6]), 1},
    {"TgAnalzRainbow", VT::Int, AV(TgAnalzRainbow), 0},
    {"TgAnalZRefl", VT::Int, AV(TgAnalZRefl), 100},
    {"TgAnalZRes", VT::Int, AV(TgAnalZRes), 2},
    {"TgAnalzScale", VT::Int, AV(TgAnalzScale), 100},
    {"TgAnalzTyp", VT::Int, AV(TgAnalzTyp), 6},
    {"TgAnalzVec", VT::Int, AV(TgAnalzVec), 0},
    {"TgAnalZWidth", VT::Int, AV(TgAnalZWidth), 30},
    {"TgAnalzXRot", VT::Double, AV(TgAnalzXRot), 0},
    {"TgAnalzYRot", VT::Double, AV(TgAnalzYRot), 0},
    {"TgMtlChrmRefl", VT::Double, AV(TgMtlChrmRefl), 0},
    {"TgMtlChkClr1", VT::Color, AV(TgMtlChkClr1), 0xffffff},
    {"TgMtlChkClr2", VT::Color, AV(TgMtlChkClr2), 0},
    {"TgMtlChkFreq", VT::Double, AV(TgMtlChkFreq), 10.0},
    {"TgMtlGrntScl", VT::Double, AV(TgMtlGrntScl), 0.6},
    {"TgMtlGrntNS", VT::Double, AV(TgMtlGrntNS), 5.0},
    {"TgMtlMrblClr1", VT::Color, AV(TgMtlMrblClr1), 0xb2b2b2},
    {"TgMtlMrblClr2", VT::Color, AV(TgMtlMrblClr2), 0x790000},
    {"TgMtlMrblScl", VT::Double, AV(TgMtlMrblScl), 50.0},
    {"TgMtlMetalColor", VT::Color, AV(TgMtlMetalColor), 0x8c9093},
    {"TgMtlMetalDiff", VT::Int, AV(TgMtlMetalDiff), 90},
    {"TgMtlMetalExpo", VT::Int, AV(TgMtlMetalExpo), 10},
    {"TgMtlMetalRefl", VT::Int, AV(TgMtlMetalRefl), 20},
    {"TgMtlMetalRId", VT::Double, AV(TgMtlMetalRId), 2.5},
    {"TgMtlMetalRuff", VT::Double, AV(TgMtlMetalRuff), 0.3},
    {"TgMtlMetalSClr", VT::Color, AV(TgMtlMetalSClr), 0xffffff},
    {"TgMtlMetalScale", VT::Double, AV(TgMtlMetalScale), 0.005},
    {"TgMtlMetalSpec", VT::Int, AV(TgMtlMetalSpec), 90},
    {"TgMtlPstIdx", VT::Double, AV(TgMtlPstIdx), 0.3},
    {"TgMtlPstRf", VT::Double, AV(TgMtlPstRf), 1.0},
    {"TgMtlWdClr1", VT::Color, AV(TgMtlWdClr1), 0x194c99},
    {"TgMtlWdClr2", VT::Color, AV(TgMtlWdClr2), 0x123366},
    {"TgMtlWdFreq", VT::Double, AV(TgMtlWdFreq), 1.0},
    {"TgMtlWdNsy", VT::Double, AV(TgMtlWdNsy), 3.0},
    {"TgMtlWdLt", VT::Double, AV(TgMtlWdLt), 0.5},
    {"TgMtlWdDk", VT::Double, AV(TgMtlWdDk), 0.1},
    {"TgMtlWdGS", VT::Double, AV(TgMtlWdGS), 0.1},
    {"TgMtlWdScl", VT::Double, AV(TgMtlWdScl), 0.5},
    {"TgMtlWdGT", VT::Double, AV(TgMtlWdGT), 0.5},
};
#undef AV

// Pins the number of rows, so adding or dropping one stops the build until this figure is changed
// with it.
static_assert(std::size(kVars) == 71);

}  // namespace

// The count is written without a test, so the pointer must be valid. The rows have static storage:
// the caller may keep the pointer and must not free it.
const AnalysisVar* analysisVarTable(size_t* count)
{
    *count = std::size(kVars);
    return kVars;
}

void analysisVarsInit(YkAnalysisVars& vars)
{
    // Has to come before the loop: fields that no row names start at zero through this call alone.
    std::memset(&vars, 0, sizeof vars);
    auto* base = reinterpret_cast<unsigned char*>(&vars);
    for (const AnalysisVar& v : kVars) {
        // Offsets count bytes, hence the byte pointer as base.
        unsigned char* field = base + v.offset;
        switch (v.type) {
        // A double holds any 32-bit integer exactly, so whole start values survive the trip
        // through the table.
        case VarType::Int:
            *reinterpret_cast<int32_t*>(field) = static_cast<int32_t>(v.start);
            break;
        case VarType::Double:
            *reinterpret_cast<double*>(field) = v.start;
            break;
        case VarType::Color: {
            auto* c = reinterpret_cast<YkAnalysisColor*>(field);
            // The colour is stored in two forms that must agree, so the bytes are split from the
            // packed value just written. 0xffca5f gives red 0x5f (95), green 0xca (202) and blue
            // 0xff (255).
            c->packed = static_cast<int32_t>(v.start);
            c->rgb = _Dcolor{uint8_t(c->packed & 0xff), uint8_t((c->packed >> 8) & 0xff),
                             uint8_t((c->packed >> 16) & 0xff)};
            break;
        }
        }
    }
    // These last fields have no row in the table, so they are set by hand, after the clearing that
    // would otherwise wipe them.
    vars.analysisInt10 = 10;
    // The clearing left the other components at zero, so both directions become (0, 0, 1) rather
    // than a vector without direction.
    for (double* dir : {vars.analysisDir1, vars.analysisDir2}) dir[2] = 1.0;
}

}  // namespace kernel
