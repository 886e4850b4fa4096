// Face mesh records as the face buffers pack them: the run form through the
// slot, named and part-face buffers, the triangle form through the
// triangle-set entry of the screen device with the buffers on.
#include <morvel/disp.h>
#include <morvel/disp/dispatch.h>
#include <morvel/disp/level.h>
#include <morvel/disp/pipeline.h>
#include <morvel/disp/presets.h>
#include <morvel/disp/vars.h>
#include <morvel/disp/views.h>

#include "fuzz_support.h"
#include "host_records.h"

using morvel::fuzz::Form;

namespace {

YkDispPubVars& pub() { return YkDispPubVars::get(nullptr); }

// Every entry refuses (1) a record that breaks the rules of its form,
// small or not.
void runForm(morvel::fuzz::Input& in, const _DfaceMesh& face)
{
    // Worked out once from the record alone, so the slot, named and part-face entries are all held
    // to the same verdict.
    const bool valid = morvel::fuzz::meshValid(face, Form::Runs);
    // Bits 0-1 give the slot (-1 to -4), bits 2-3 the id (1 to 4), bit 4 adds thicknesses and bit
    // 5 a second part face. For example, 54 gives slot -3, id 2 and both extras.
    const uint8_t how = in.byte();
    const int slot = -1 - (how & 3);
    const int id = 1 + ((how >> 2) & 3);
    FUZZ_CHECK(diVBOFace_Create(slot, &face) == (valid ? 0 : 1));
    // Draw, limits and delete run after a refused create too, so a slot without a new buffer is
    // exercised as well.
    diVBOFace_Draw(slot);
    _Dlimit3 box;
    diVBOFace_Limits(slot, &box);
    diVBOFace_Delete(slot);

    FUZZ_CHECK(diVBOFaceDB_Create("fuzz", id, &face) == (valid ? 0 : 1));
    if (how & 16) {
        // The clamp keeps a negative vertex count from becoming a huge size_t. The array may still
        // be shorter than the vertex count when the input runs out, and the call passes its real
        // length.
        const std::vector<float> thickness = in.array<float>(size_t(std::max(face.vertexCount, 0)));
        diVBOFaceDB_Add_VtxAtThk("fuzz", id, int(thickness.size()), thickness.data());
    }
    diVBOFaceDB_Draw("fuzz", id);
    diVBOFaceDB_Delete("fuzz", id);

    FUZZ_CHECK(diVBOBrepFace_Add(nullptr, in.byte(), int8_t(in.byte()), int8_t(in.byte()), "fuzz", &face) ==
               (valid ? 0 : 1));
    if (how & 32)
        diVBOBrepFace_Add(nullptr, 0, 0, 0, nullptr, &face);
    // Only a part that was created is drawn, but delete and clear run either way.
    if (diVBOBrepFace_Create("fuzz part", id) == 0)
        diVBOBrepFace_Draw("fuzz part", id);
    diVBOBrepFace_Delete("fuzz part", id);
    diVBOBrepFace_Clear();
}

void triangleForm(morvel::fuzz::Input& in, const _DfaceMesh& face)
{
    // The remainder keeps the sign, so ids run from -3 to 3: byte 251 is -5 and gives -1.
    const int id = int(int8_t(in.byte())) % 4;
    DispDevTable& dev = pub().devTable;
    const bool valid = morvel::fuzz::meshValid(face, Form::Triangles);
    // Checked one way only: an accepted record must be valid, while a refusal of a valid one
    // passes.
    if (dev.triSet("fuzz", id, const_cast<_DfaceMesh*>(&face)) == 0)
        FUZZ_CHECK(valid);
    if (dev.silhouettes(id, 0, const_cast<_DfaceMesh*>(&face)) == 0)
        FUZZ_CHECK(valid);
    diVBOFaceDB_Delete("fuzz", id);
    // A negative id is also released as a slot number, besides the named entry.
    if (id < 0)
        diVBOFace_Delete(id);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    morvel::fuzz::startLibrary(64, 64);
    diSetDspDev(DISP_DEV_SCREEN);
    diSetVu(0);
    DspSetVu();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    morvel::fuzz::Input in(data, size);
    const uint8_t mode = in.byte();
    morvel::fuzz::MeshRecord mesh;
    // Bit 0 picks the record's form here and the matching entry below; the two must agree, as the
    // forms lay out indices differently. Bits 1-2 become the display mode, so mode 5 means
    // triangles in display mode 2.
    morvel::fuzz::takeMesh(in, (mode & 1) ? Form::Triangles : Form::Runs, mesh);
    morvel::fuzz::quietLog();

    TgVBODisp = 1;
    pub().displayMode = (mode >> 1) & 3;
    diDrawSetupFacetsOpaque();
    if (mode & 1)
        triangleForm(in, mesh.rec);
    else
        runForm(in, mesh.rec);
    morvel::fuzz::quietLog();
    morvel::fuzz::checkHostContext();
    return 0;
}
