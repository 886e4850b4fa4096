// The view pipeline and the modelling-matrix stack, against a recording
// device; the shader model matrix on a real GL program.
#include <morvel/core.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/glsl.h>
#include <morvel/disp/level.h>
#include <morvel/disp/maths.h>
#include <morvel/disp/pipeline.h>
#include <morvel/disp/shader.h>
#include <morvel/disp/vars.h>
#include <morvel/disp/views.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "errlog.h"
#include "gl/gl_test.h"
#include "recording_tables.h"

namespace {

constexpr int kAlertMatStackFull = 113;

using morvel::test::ErrLogCapture;
using morvel::test::RecordingTables;

// Builds a rigid frame: a rotation about the given axis, then a translation in the fourth column.
// It starts from a copy of the identity, whose flag says that it is one.
_Dmatrix3 rotation(double x, double y, double z, double angle, double tx, double ty, double tz)
{
    _Dmatrix3 m = TgIdentMat;
    diRotMat(x, y, z, angle, &m);
    m.m[0][3] = tx, m.m[1][3] = ty, m.m[2][3] = tz;
    // The flag must be cleared, because a matrix flagged as identity is composed as a plain copy
    // of the other operand and the values set here would be ignored.
    m.flag = 0;
    return m;
}

// An angle of 0 leaves the rotation part as identity, but the flag is still 0, so the matrix goes
// through the full multiplication.
_Dmatrix3 translation(double tx, double ty, double tz) { return rotation(0, 0, 1, 0, tx, ty, tz); }

// Compares the twelve stored values and not the flag; tests that care about the flag check it
// separately.
void expectMatrixNear(const _Dmatrix3& a, const _Dmatrix3& b)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-9) << r << "," << c;
}

// viewMat as it must be: the inverse frame after the modelling matrix.
_Dmatrix3 expectedViewMat(const YkDispPubVars& v)
{
    _Dmatrix3 inverse, out;
    diInvMat(&v.curView->frame, &inverse);
    // Cleared so that the product is computed in full, whatever diInvMat left in the flag. With a
    // frame moved 10 along x and a model moved 1, the result has an x translation of 1 - 10 = -9.
    inverse.flag = 0;
    _Dmatrix3 model = v.modelMat;
    diMultMat(&inverse, &model, &out);
    return out;
}

// The recorder is a member, so it is in place before each test body and goes after it. The depth
// checks count just the test's own pushes and so rely on an empty matrix stack at the start.
class Pipeline : public ::testing::Test {
protected:
    YkDispPubVars& pub = YkDispPubVars::get(nullptr);
    RecordingTables rec;
};

TEST_F(Pipeline, ViewMatIsTheInverseFrameAfterThePushedMatrices)
{
    // The frame and both matrices rotate about different axes. Such rotations do not commute, so a
    // product taken in the wrong order cannot pass by chance.
    const _Dmatrix3 frame = rotation(1, 2, 3, 0.7, 10, -20, 5);
    ASSERT_EQ(diSetVuMat(&frame), 0);
    const _Dmatrix3 a = rotation(0, 1, 0, 0.4, 1, 2, 3);
    const _Dmatrix3 b = rotation(1, 0, 1, -1.1, -4, 0, 6);
    ASSERT_EQ(diMatPush(&a), 0);
    ASSERT_EQ(diMatPush(&b), 0);

    const float p[3] = {3, -7, 11};
    float viaViewMat[3] = {p[0], p[1], p[2]};
    diXformPt3(&pub.viewMat, viaViewMat);
    // B first, then A, then into the view.
    float steps[3] = {p[0], p[1], p[2]};
    // The matrix pushed last meets the point first: the modelling matrix is A x B applied to a
    // column, and the inverse frame comes after both.
    diXformPt3(&b, steps);
    diXformPt3(&a, steps);
    _Dmatrix3 inverse;
    diInvMat(&frame, &inverse);
    diXformPt3(&inverse, steps);
    // The points are floats that went through several transforms, hence a much looser tolerance
    // than for the double matrices.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(viaViewMat[i], steps[i], 1e-4) << i;
    EXPECT_EQ(pub.matDepth, 2);
}

TEST_F(Pipeline, AnIdentityModelAndFrameGiveAnIdentityViewMat)
{
    // A wrong value planted on purpose: the identity found below must come from a fresh
    // computation.
    pub.viewMat.m[0][0] = 5;
    diViewSetPipe();
    expectMatrixNear(pub.viewMat, TgIdentMat);
    EXPECT_TRUE(rec.calls().empty()) << "the pipeline alone tells no device";
}

TEST_F(Pipeline, PushAndPopTellTheDeviceAndAnEmptyPopIsNoError)
{
    const _Dmatrix3 t = translation(1, 2, 3);
    std::vector<double> seenAtSetMatrix;
    // Reads viewMat at the moment the device is told. It must already hold the new translation of
    // 1, since a device that reads it in setMatrix would otherwise pick up the old one.
    rec.onCall = [&](const std::string& name) {
        if (name == "setMatrix") seenAtSetMatrix.push_back(pub.viewMat.m[0][3]);
    };
    ASSERT_EQ(diMatPush(&t), 0);
    EXPECT_EQ(rec.calls(), (std::vector<std::string>{"pushMatrix", "setMatrix"}));
    EXPECT_EQ(seenAtSetMatrix, std::vector<double>{1.0});

    rec.clear();
    ASSERT_EQ(diMatPop(), 0);
    // A pop sends popMatrix without a setMatrix, yet viewMat is brought up to date as well, as its
    // translation of 0 shows.
    EXPECT_EQ(rec.calls(), std::vector<std::string>{"popMatrix"});
    EXPECT_EQ(pub.matDepth, 0);
    EXPECT_EQ(pub.modelMat.flag, 1);
    EXPECT_EQ(pub.viewMat.m[0][3], 0.0);

    rec.clear();
    // Popping an empty stack returns 0 and does not reach the device, so surplus pops cannot take
    // the two out of step.
    EXPECT_EQ(diMatPop(), 0);
    EXPECT_TRUE(rec.calls().empty());

    // The flagged identity composes as a copy but is still a push.
    ASSERT_EQ(diMatPush(&t), 0);
    // The result equals t, but the depth still rises to 2, so this push needs its own pop.
    ASSERT_EQ(diMatPush(&TgIdentMat), 0);
    EXPECT_EQ(pub.matDepth, 2);
    expectMatrixNear(pub.modelMat, t);
}

TEST_F(Pipeline, TheTwentyFirstPushLogs113AndChangesNothing)
{
    const _Dmatrix3 t = translation(1, 0, 0);
    // Each push moves one unit along x, so filling the stack of 20 gives a translation of 20.
    for (int i = 0; i < kDispMatStackDepth; ++i) ASSERT_EQ(diMatPush(&t), 0) << i;
    EXPECT_NEAR(pub.modelMat.m[0][3], 20.0, 1e-12);
    const _Dmatrix3 before = pub.modelMat;
    rec.clear();
    ErrLogCapture log;
    // The limit has to be checked before anything is changed: the depth, the matrix and the device
    // calls are all as they were.
    EXPECT_EQ(diMatPush(&t), 1);
    EXPECT_TRUE(log.has(TqDispErrID(), kAlertMatStackFull));
    EXPECT_EQ(pub.matDepth, kDispMatStackDepth);
    expectMatrixNear(pub.modelMat, before);
    EXPECT_TRUE(rec.calls().empty());
}

TEST_F(Pipeline, ADisabledStackChangesNothingUntilEnabled)
{
    const _Dmatrix3 t = translation(1, 0, 0);
    diMatDisable();
    // Calls on a disabled stack return 0, so a caller cannot tell from the status that nothing was
    // pushed.
    EXPECT_EQ(diMatPush(&t), 0);
    EXPECT_EQ(diMatSetAct(&t), 0);
    diMatZero();
    EXPECT_EQ(pub.matDepth, 0);
    EXPECT_EQ(pub.modelMat.flag, 1);
    EXPECT_TRUE(rec.calls().empty());
    diMatEnable();
    // Enabling does not replay the calls made while the stack was off, so this push is the first
    // and the depth is 1.
    EXPECT_EQ(diMatPush(&t), 0);
    EXPECT_EQ(pub.matDepth, 1);
}

TEST_F(Pipeline, SetActLeavesOneSavedIdentityBelowTheMatrix)
{
    const _Dmatrix3 t = translation(4, 0, 0);
    ASSERT_EQ(diMatPush(&t), 0);
    ASSERT_EQ(diMatPush(&t), 0);
    rec.clear();
    // Drops both earlier pushes, then pushes t onto an identity. The depth becomes 1 and the x
    // translation is 4, not the 12 that a third push would give.
    ASSERT_EQ(diMatSetAct(&t), 0);
    EXPECT_EQ(pub.matDepth, 1);
    EXPECT_EQ(pub.matStack[0].flag, 1);
    expectMatrixNear(pub.modelMat, t);
    EXPECT_EQ(rec.calls(), (std::vector<std::string>{"matrixChanged", "pushMatrix", "setMatrix"}));
    EXPECT_EQ(diMatPush(nullptr), 1);
}

TEST_F(Pipeline, SaveAtDepthTwoAndRestoreRebuildTheStackWithACurrentPipeline)
{
    const _Dmatrix3 frame = rotation(0, 0, 1, 0.3, 7, 8, 9);
    ASSERT_EQ(diSetVuMat(&frame), 0);
    const _Dmatrix3 a = rotation(1, 0, 0, 0.5, 1, 0, 0), b = rotation(0, 1, 0, 0.25, 0, 2, 0);
    ASSERT_EQ(diMatPush(&a), 0);
    ASSERT_EQ(diMatPush(&b), 0);
    // The order a save uses: the stacked matrices from the bottom up, then the current one. At
    // depth 2 these are the identity, A and A x B, so the count is the depth plus one.
    const _Dmatrix3 saved[3] = {pub.matStack[0], pub.matStack[1], pub.modelMat};

    int count = 0;
    _Dmatrix3* buffer = nullptr;
    // The save allocates the buffer, and the caller has to release it with TqMemFree. It also
    // empties the stack and resets the modelling matrix, unlike a save at depth 0.
    ASSERT_EQ(diMatSave(&count, &buffer), 0);
    ASSERT_EQ(count, 3);
    ASSERT_NE(buffer, nullptr);
    for (int i = 0; i < 3; ++i) expectMatrixNear(buffer[i], saved[i]);
    EXPECT_EQ(pub.matDepth, 0);
    EXPECT_EQ(pub.modelMat.flag, 1);
    expectMatrixNear(pub.viewMat, expectedViewMat(pub));

    rec.clear();
    _Dmatrix3 atLastSetMatrix{};
    // Overwritten by each setMatrix, so it ends up with what the device saw last.
    rec.onCall = [&](const std::string& name) {
        if (name == "setMatrix") atLastSetMatrix = pub.viewMat;
    };
    ASSERT_EQ(diMatRestore(count, buffer), 0);
    EXPECT_EQ(pub.matDepth, 2);
    expectMatrixNear(pub.matStack[0], saved[0]);
    expectMatrixNear(pub.matStack[1], saved[1]);
    expectMatrixNear(pub.modelMat, saved[2]);
    // The pipeline and the device end on the restored matrix, not on the
    // product the last push left.
    expectMatrixNear(pub.viewMat, expectedViewMat(pub));
    expectMatrixNear(atLastSetMatrix, pub.viewMat);
    EXPECT_EQ(rec.count("matrixChanged"), 1);
    EXPECT_EQ(rec.count("pushMatrix"), 2);
    EXPECT_EQ(rec.calls().back(), "setMatrix");
    // Restoring does not release the buffer; it stays with the caller.
    TqMemFree(reinterpret_cast<void**>(&buffer));

    EXPECT_EQ(diMatRestore(2, nullptr), 1);
}

TEST_F(Pipeline, SaveAtDepthZeroKeepsTheModellingMatrix)
{
    const _Dmatrix3 t = translation(0, 0, 3);
    pub.modelMat = t;
    int count = 0;
    _Dmatrix3* buffer = nullptr;
    ASSERT_EQ(diMatSave(&count, &buffer), 0);
    ASSERT_EQ(count, 1);
    expectMatrixNear(buffer[0], t);
    // With nothing stacked, the save just copies the current matrix: the count is 1, the matrix
    // stays in force and the device hears nothing.
    expectMatrixNear(pub.modelMat, t);
    EXPECT_TRUE(rec.calls().empty());
    TqMemFree(reinterpret_cast<void**>(&buffer));
}

TEST_F(Pipeline, SetVuAndSetMatNotifyTheirEntries)
{
    EXPECT_EQ(DspSetVu(), 0);
    // The device gets its pipe before the view event goes out, so a listener finds it already
    // updated.
    EXPECT_EQ(rec.calls(), (std::vector<std::string>{"setPipe", "event.viewChanged"}));
    rec.clear();
    EXPECT_EQ(DspSetMat(), 0);
    EXPECT_EQ(rec.calls(), std::vector<std::string>{"setMatrix"});
    rec.clear();
    // Assigned directly, past the stack, to show that diInitMatStk resets the current matrix too
    // and tells the device.
    pub.modelMat = translation(1, 1, 1);
    diInitMatStk();
    EXPECT_EQ(pub.modelMat.flag, 1);
    EXPECT_EQ(rec.calls(), std::vector<std::string>{"setMatrix"});
}

// The shaders' model matrix follows every change of the modelling matrix,
// pops and restores included.
class PipelineShader : public morvel::test::GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        TgDisplayLevel = 20;
        // The stage is flagged for deletion here and goes with the program.
        HbDi::GLSLShader shader;
        shader.compile(
            "uniform mat4 ykuModelMat;\n"
            "void main() { gl_Position = ykuModelMat * gl_Vertex; }\n",
            kShaderVertex);
        program = new HbDi::GLSLProgram;
        program->addShader(shader);
        program->prepare();
        program->use();
        // Set last, once the program is linked and in use, because the library writes the model
        // matrix into the program this pointer names.
        DspShdrActive = program;
    }
    void TearDown() override
    {
        // The pointer is cleared and the program unbound before the delete, so nothing refers to a
        // deleted program. The base teardown comes last, since deleting a program needs the GL
        // context.
        DspShdrActive = nullptr;
        glUseProgram(0);
        TgDspShdrActiveId = 0;
        delete program;
        TgDisplayLevel = 0;
        GlTest::TearDown();
    }
    // The x translation of "ykuModelMat" as the program holds it.
    float modelTx()
    {
        float m[16] = {};
        glGetUniformfv(program->id(), glGetUniformLocation(program->id(), "ykuModelMat"), m);
        // GL returns matrices by columns, so element 12 is the first of the fourth column, the
        // value the library keeps in m[0][3].
        return m[12];
    }

    HbDi::GLSLProgram* program = nullptr;
};

TEST_F(PipelineShader, ModelMatrixUniformFollowsPushPopAndRestore)
{
    // A uniform that the linker dropped would have no type; this stops the test before it reads
    // values from a missing location.
    ASSERT_NE(program->uniform("ykuModelMat").type, 0u);
    const _Dmatrix3 t = translation(5, 0, 0);
    ASSERT_EQ(diMatPush(&t), 0);
    EXPECT_EQ(modelTx(), 5.0f);
    ASSERT_EQ(diMatPush(&t), 0);
    EXPECT_EQ(modelTx(), 10.0f);
    ASSERT_EQ(diMatPop(), 0);
    EXPECT_EQ(modelTx(), 5.0f);

    int count = 0;
    _Dmatrix3* buffer = nullptr;
    // Takes the translation from 5 back to 10 at depth 2, so that the save has a stack to empty:
    // the uniform goes to 0 and the restore brings back 10.
    ASSERT_EQ(diMatPush(&t), 0);
    ASSERT_EQ(diMatSave(&count, &buffer), 0);
    EXPECT_EQ(modelTx(), 0.0f);
    ASSERT_EQ(diMatRestore(count, buffer), 0);
    EXPECT_EQ(modelTx(), 10.0f);
    TqMemFree(reinterpret_cast<void**>(&buffer));
}

}  // namespace
