// Display environments: naming, the copy from the default environment,
// switching, and the variable dictionary.
#include <gtest/gtest.h>

#include <morvel/disp.h>

#include "kernel/kernel.h"

namespace {

// Creates, finds, switches, renames and deletes display environments by name and checks that each
// one keeps its own records. A lookup of an unknown name yields the current environment, not a
// failure, so the tests compare addresses with gbl() to tell whether a name exists. The current
// and the saved environment are shared by the whole process and outlive a test. TearDown therefore
// goes back to the default and deletes the leftover names.
struct Envs : ::testing::Test {
    void TearDown() override
    {
        // Back to the default first, so that no deletion below hits the current environment.
        diEnvMakeCurrent(nullptr);
        // No test creates all four names, so deleting an unknown one must be harmless.
        for (const char* name : {"Part1", "Doc2", "Doc3", "Renamed"}) diEnvDelete(name);
    }
};

// Two names are the same environment if they agree, ignoring case, once the last ".__" suffix is
// cut: "Part1.__3" and "PART1.__7" both come down to part1. "Doc2.__a.__1" comes down to Doc2.__a,
// which leaves plain Doc2 unknown.
TEST_F(Envs, NamesMatchUpToCaseAndTheLastSuffix)
{
    diEnvCreate("Part1.__3");
    YkDispPubVars& first = YkDispPubVars::get("Part1.__3");
    // Without this stop, a failed creation would let the write below land in the default
    // environment.
    ASSERT_NE(&first, &YkDispPubVars::gbl());
    first.drawMode = 3;
    diEnvCreate("PART1.__7");  // the same environment: nothing happens
    EXPECT_EQ(&YkDispPubVars::get("part1"), &first);
    // Only the last suffix is cut.
    diEnvCreate("Doc2.__a.__1");
    EXPECT_NE(&YkDispPubVars::get("DOC2.__A.__5"), &YkDispPubVars::gbl());
    EXPECT_EQ(&YkDispPubVars::get("Doc2"), &YkDispPubVars::gbl());
    diEnvDelete("doc2.__A.__0");
    EXPECT_EQ(first.drawMode, 3);

    diEnvDelete("PART1.__99");
    EXPECT_EQ(&YkDispPubVars::get("Part1"), &YkDispPubVars::gbl());  // unknown: current
}

TEST_F(Envs, NewEnvironmentOwnsItsRecordsAndStartsWithDefaultCallbacks)
{
    YkDispPubVars& def = YkDispPubVars::gbl();
    // Returns 5 so that a callback copied into Doc2 would show; a fresh one returns 0.
    def.eventTable.draw = [](int) { return 5; };
    def.drawMode = 3;
    def.dynSection.state()->mode = 2;
    // Doc2 must not free a layer set that belongs to the default, so reaching this deleter fails
    // the test.
    kernel::targetDeleters().layerSet = [](YK::OSR::RenderLayerSet*) { FAIL() << "shared set freed"; };
    // Not a real object: the address is only compared with null and must not be followed.
    YkDispPriVars::get(nullptr).layerManager.layerSet = reinterpret_cast<YK::OSR::RenderLayerSet*>(0x10);

    diEnvCreate("Doc2");
    YkDispPubVars& doc = YkDispPubVars::get("Doc2");
    YkDispPriVars& docPri = YkDispPriVars::get("Doc2");
    ASSERT_NE(doc.dspWin, nullptr);
    EXPECT_NE(doc.dspWin, def.dspWin);
    EXPECT_EQ(doc.curView, &doc.dspWin->views[0]);
    EXPECT_NE(doc.tessBuffer, def.tessBuffer);
    EXPECT_EQ(doc.eventTable.draw(0), 0);
    EXPECT_EQ(doc.drawMode, 3);  // copied
    EXPECT_EQ(doc.dynSection.state()->mode, 0);  // each keeps its own section
    EXPECT_EQ(docPri.layerManager.layerSet, nullptr);
    EXPECT_EQ(def.dspWin->views[0].visible, 1);

    diEnvDelete("Doc2");
    EXPECT_NE(YkDispPriVars::get(nullptr).layerManager.layerSet, nullptr);
    // The default outlives the test, so the made-up pointer goes before the deleters are reset.
    YkDispPriVars::get(nullptr).layerManager.layerSet = nullptr;
    kernel::targetDeleters() = kernel::TargetDeleters{};
    def.eventTable.draw = [](int) { return 0; };
}

TEST_F(Envs, VariablesBelongToTheCurrentCreatedEnvironment)
{
    EXPECT_EQ(diEnvGetVariableD("TgAnalzGauMax"), nullptr);  // the default has none
    EXPECT_EQ(diEnvGetVariableI("TgAnalzBands"), nullptr);
    diEnvCreate("Doc2");
    diEnvCreate("Doc3");
    diEnvMakeCurrent("Doc2");
    double* gau = diEnvGetVariableD("TgAnalzGauMax");
    ASSERT_NE(gau, nullptr);
    EXPECT_DOUBLE_EQ(*gau, 0.01);
    // The lookup hands out the address of the field itself, so the write that follows changes
    // Doc2's record.
    EXPECT_EQ(gau, &YkDispPubVars::get("Doc2").analysisVars.TgAnalzGauMax);
    *gau = 0.2;
    int* width = diEnvGetVariableI("TgAnalZWidth");
    ASSERT_NE(width, nullptr);
    EXPECT_EQ(*width, 30);
    int* clr = diEnvGetVariableI("TgAnalzClr1");
    ASSERT_NE(clr, nullptr);
    EXPECT_EQ(*clr, 0x00ff00);

    diEnvMakeCurrent("Doc3");
    EXPECT_DOUBLE_EQ(*diEnvGetVariableD("TgAnalzGauMax"), 0.01);
    EXPECT_DOUBLE_EQ(YkDispPubVars::gbl().analysisVars.TgAnalzGauMax, 0.01);
    EXPECT_DOUBLE_EQ(YkDispPubVars::get("Doc2").analysisVars.TgAnalzGauMax, 0.2);

    // Names are case-sensitive, and a variable is found only as its own type.
    EXPECT_EQ(diEnvGetVariableD("tganalzgaumax"), nullptr);
    EXPECT_EQ(diEnvGetVariableI("TgAnalzGauMax"), nullptr);
    EXPECT_EQ(diEnvGetVariableD("TgAnalZWidth"), nullptr);
    EXPECT_EQ(diEnvGetVariableD(nullptr), nullptr);
}

// diEnvDoneCurrent goes back to the environment last saved, or to the default if none was saved or
// the saved one has been deleted.
TEST_F(Envs, DeletingFallsBackToTheDefaultAndNeverRestoresAFreedEnvironment)
{
    YkDispPubVars* def = &YkDispPubVars::gbl();
    diEnvCreate("Doc2");
    diEnvCreate("Doc3");
    EXPECT_EQ(&YkDispPubVars::get(nullptr), def);  // creating does not switch
    void* doc2 = diEnvMakeCurrent("Doc2");
    EXPECT_NE(doc2, nullptr);
    EXPECT_EQ(&YkDispPubVars::get(nullptr), &YkDispPubVars::get("Doc2"));
    // Doc2 is current here, so deleting it must also switch away from it.
    diEnvDelete("Doc2");
    EXPECT_EQ(&YkDispPubVars::get(nullptr), def);

    // Nothing saved yet: the default comes back.
    diEnvMakeCurrent("Doc3");
    EXPECT_NE(diEnvDoneCurrent(), nullptr);
    EXPECT_EQ(&YkDispPubVars::get(nullptr), def);

    diEnvMakeCurrent("Doc3");
    diEnvSaveCurrent();
    diEnvMakeCurrent(nullptr);
    // Doc3 is saved but not current; its deletion must drop the saved reference too.
    diEnvDelete("Doc3");
    diEnvDoneCurrent();
    EXPECT_EQ(&YkDispPubVars::get(nullptr), def);
    YkDispPubVars::get(nullptr).drawMode = 1;  // a freed block would trip the sanitizer

    diEnvCreate("Doc2");
    diEnvMakeCurrent("Doc2");
    diEnvSaveCurrent();
    diEnvMakeCurrent("nobody");  // unknown: the default
    EXPECT_EQ(&YkDispPubVars::get(nullptr), def);
    diEnvDoneCurrent();
    EXPECT_EQ(&YkDispPubVars::get(nullptr), &YkDispPubVars::get("Doc2"));
}

TEST_F(Envs, RenameMovesTheEnvironmentAndRefusesBadNames)
{
    diEnvCreate("Doc2");
    diEnvCreate("Doc3");
    YkDispPubVars* doc2 = &YkDispPubVars::get("Doc2");
    EXPECT_FALSE(diEnvRename(nullptr, "X"));
    EXPECT_FALSE(diEnvRename("Doc2", nullptr));
    EXPECT_FALSE(diEnvRename("nobody", "X"));
    EXPECT_FALSE(diEnvRename("Doc2", "DOC3.__1"));  // taken
    EXPECT_TRUE(diEnvRename("Doc2.__4", "Renamed"));
    EXPECT_EQ(&YkDispPubVars::get("renamed"), doc2);
    EXPECT_EQ(&YkDispPubVars::get("Doc2"), &YkDispPubVars::gbl());
    diEnvMakeCurrent("Renamed");
    EXPECT_NE(diEnvGetVariableD("TgAnalzGauMax"), nullptr);  // the dictionary went along
    diEnvMakeCurrent(nullptr);
    diEnvCreate("Doc2");  // the old name is free again
    // The first block still lives under the name Renamed, so a new Doc2 cannot share its address.
    EXPECT_NE(&YkDispPubVars::get("Doc2"), doc2);
}

}  // namespace
