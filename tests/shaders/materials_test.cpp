// Named materials: the prototype registry and its ownership, the per-id
// objects, the host's index, the prototype road and the teardown.
#include "entity_fixture.h"

#include <fstream>
#include <sstream>
#include <morvel/disp/callbacks.h>
#include <morvel/disp/exception.h>
#include <morvel/disp/materials.h>

#include "shaders/materials_internal.h"
#include "shaders/metal_material.h"

namespace {

using morvel::test::EntityShaderTest;
using morvel::test::MetalMaterial;

// The path is relative to the working directory of the test run. A file that cannot be opened
// reads as empty text.
std::string readLog()
{
    std::ifstream file("./log.txt");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A material whose instances cannot be made.
class BrokenMaterial : public MetalMaterial {
public:
    BrokenMaterial() : MetalMaterial("Steel") {}
    // Registration succeeds because the prototype itself is complete; the failure comes only when
    // an object for an id is requested.
    HbDi::Material* CreateInstance(int) override { throw TQ::TqException("no instance", 1, "test"); }
};

// SetUp does not reset this count, and one test expects exactly 1. Another test that installs
// hostIndex in the same process has to reset it first.
int gHostIndexCalls = 0;
// Returns 0 when it has written an index and non-zero when it has none to give, in which case
// *index is left alone.
int hostIndex(int material, int* index)
{
    ++gHostIndexCalls;
    if (material != 7)
        return 1;
    *index = 12;
    return 0;
}

class MaterialsTest : public EntityShaderTest {
protected:
    // The base SetUp comes first because it provides the context and display state. The callbacks
    // are saved before the query is cleared, so each test starts without a host index and can
    // install its own. MetalMaterial::alpha is static and would otherwise carry over from the test
    // before.
    void SetUp() override
    {
        EntityShaderTest::SetUp();
        diModInit();
        saved_ = TgDspPtrs;
        TgDspPtrs.materialQuery = nullptr;
        MetalMaterial::alpha = 1.0f;
        pub().materialsOff = 0;
    }
    // The live count is checked after the base TearDown because that is where diModExit runs. A
    // prototype or object that nobody deleted shows up here, whichever test left it.
    void TearDown() override
    {
        TgDspPtrs = saved_;
        EntityShaderTest::TearDown();
        // diModExit deleted every prototype through the base class.
        EXPECT_EQ(MetalMaterial::live, 0);
    }
    HbDi::MaterialManager& manager() { return HbDi::Module::matMan(); }
    std::vector<float> metalColor() { return uniform("ykuMetalColor", 3); }
    // Gives the first colour of a table row, the one expected in ykuMetalColor, so that the tests
    // need not repeat the table's numbers.
    static std::vector<float> rowColor(const char* row)
    {
        const _DfaceAt& r = ShdrMetalData(row);
        return {r.color1[0], r.color1[1], r.color1[2]};
    }

    TsDspPtrs saved_{};
};

// A second diModInit must keep the manager, or the registered prototypes would be lost. The second
// diModExit finds no manager and must do nothing, and the fixture's TearDown calls it once more.
TEST_F(MaterialsTest, TheModuleMakesOneManagerAndItsReleaseDeletesThePrototypes)
{
    HbDi::MaterialManager* made = HbDi::Module::_materialManager;
    ASSERT_NE(made, nullptr);
    diModInit();
    EXPECT_EQ(HbDi::Module::_materialManager, made);
    HbDi::diMaterialRegister("Steel", new MetalMaterial("Steel"));
    HbDi::diMaterialRegister("Gold", new MetalMaterial("Gold"));
    EXPECT_EQ(MetalMaterial::live, 2);
    diModExit();
    EXPECT_EQ(HbDi::Module::_materialManager, nullptr);
    EXPECT_EQ(MetalMaterial::live, 0);
    diModExit();
}

// insert takes ownership only when it returns true. After a refusal the caller must still delete
// its prototype, unless the manager already holds that same pointer, as with "Other" here.
TEST_F(MaterialsTest, DuplicateNamesKeepTheFirstAndLeaveTheSecondToItsOwner)
{
    auto* first = new MetalMaterial("Steel");
    auto* second = new MetalMaterial("Gold");
    EXPECT_TRUE(manager().insert("Steel", first));
    EXPECT_FALSE(manager().insert("Steel", second));
    EXPECT_EQ(manager().find("Steel"), first);
    EXPECT_EQ(manager().size(), 1u);
    // Still the caller's: the manager must not have taken it.
    delete second;
    // One prototype under two names would have two owners.
    EXPECT_FALSE(manager().insert("Other", first));
    EXPECT_EQ(manager().size(), 1u);
    EXPECT_FALSE(manager().insert("Nothing", nullptr));
    EXPECT_EQ(MetalMaterial::live, 1);
}

// Unlike insert, diMaterialRegister always takes the pointer, so a refused prototype is deleted at
// once. The exception is one the manager already holds: deleting steel on its second or third
// registration would leave a dangling entry under "Steel".
TEST_F(MaterialsTest, RegisteringHandsThePrototypeOverEvenWhenItIsRefused)
{
    auto* steel = new MetalMaterial("Steel");
    HbDi::diMaterialRegister("Steel", steel);
    HbDi::diMaterialRegister("Steel", new MetalMaterial("Gold"));
    HbDi::diMaterialRegister(nullptr, new MetalMaterial("Gold"));
    // The rejected ones are gone; the one held already stays held.
    EXPECT_EQ(MetalMaterial::live, 1);
    HbDi::diMaterialRegister("Steel", steel);
    HbDi::diMaterialRegister("Copy", steel);
    EXPECT_EQ(manager().find("Steel"), steel);
    EXPECT_EQ(manager().find("Copy"), nullptr);
    EXPECT_EQ(MetalMaterial::live, 1);
}

TEST_F(MaterialsTest, NullNamesAreLoggedAsEmpty)
{
    EXPECT_FALSE(manager().insert(nullptr, nullptr));
    EXPECT_EQ(manager().find(nullptr), nullptr);
    // One line comes from insert and one from find. The comparison covers the whole file, so
    // nothing else may log earlier in this test.
    EXPECT_EQ(readLog(), "Log start:\nthe name can not be empty\nthe name can not be empty\n");
}

TEST_F(MaterialsTest, OneObjectPerIdMadeWithTheHostIndex)
{
    HbDi::diMaterialRegister("Steel", new MetalMaterial("Steel"));
    TgDspPtrs.materialQuery = hostIndex;
    diShdrMaterialOn(7, "Steel");
    HbDi::Material* made = HbDi::materialInstance(7);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Idx(), 12);
    // The object is filed under the caller's id 7; the host's 12 is only the index it carries.
    EXPECT_EQ(HbDi::materialInstance(12), nullptr);
    ASSERT_TRUE(made->IsValid());
    EXPECT_EQ(TgDspShdrActiveId, made->GetProgram()->id());
    EXPECT_EQ(metalColor(), rowColor("Steel"));
    // Matrices and the eye shift arrive with it.
    EXPECT_FLOAT_EQ(uniform("ykuModelViewMat", 16)[14], -20.0f);

    diShaderOff();
    diShdrMaterialOn(7, "Steel");
    EXPECT_EQ(HbDi::materialInstance(7), made);
    EXPECT_EQ(HbDi::materialInstanceCount(), 1u);
    EXPECT_EQ(TgDspShdrActiveId, made->GetProgram()->id());
    // The host is asked when the object is made, not at each switch-on, so the second use of id 7
    // adds no call.
    EXPECT_EQ(gHostIndexCalls, 1);

    // Any other answer of the host keeps the id.
    diShdrMaterialOn(3, "Steel");
    EXPECT_EQ(HbDi::materialInstance(3)->Idx(), 3);
}

TEST_F(MaterialsTest, AnotherNameUnderTheSameIdAppliesThatMaterial)
{
    HbDi::diMaterialRegister("Steel", new MetalMaterial("Steel"));
    HbDi::diMaterialRegister("Gold", new MetalMaterial("Gold"));
    diShdrMaterialOn(7, "Steel");
    EXPECT_EQ(metalColor(), rowColor("Steel"));
    diShdrMaterialOn(7, "Gold");
    EXPECT_EQ(metalColor(), rowColor("Gold"));
    EXPECT_EQ(HbDi::materialInstanceCount(), 1u);
    // Two prototypes and one object for id 7. A Steel object left behind by the change of name
    // would make it 4.
    EXPECT_EQ(MetalMaterial::live, 3);
}

// With materialsOff set, the prototype itself is switched on: it takes the id as its index and no
// object is made. The section is enabled throughout, so the clip flag differs only by the road
// taken, 0 for the prototype and 1 for the object.
TEST_F(MaterialsTest, PrototypeRoadWithMaterialsOffSendsNoClipPlanes)
{
    auto* steel = new MetalMaterial("Steel");
    HbDi::diMaterialRegister("Steel", steel);
    pub().dynSection.state()->enabled = 1;
    pub().materialsOff = 1;
    diShdrMaterialOn(7, "Steel");
    EXPECT_EQ(HbDi::materialInstanceCount(), 0u);
    EXPECT_EQ(steel->Idx(), 7);
    ASSERT_TRUE(steel->IsValid());
    EXPECT_EQ(TgDspShdrActiveId, steel->GetProgram()->id());
    EXPECT_EQ(uniformInt("ykuClipIsOn"), 0);

    pub().materialsOff = 0;
    diShdrMaterialOn(7, "Steel");
    EXPECT_EQ(HbDi::materialInstanceCount(), 1u);
    EXPECT_EQ(uniformInt("ykuClipIsOn"), 1);
}

// The 0 passed to the constructor is the answer expected once id 7 has its object. An id without
// one answers 1, both before the first use and for the unused id 8.
TEST_F(MaterialsTest, OverrideColorAnswersForTheObjectOfTheId)
{
    HbDi::diMaterialRegister("Keep", new MetalMaterial("Steel", 0));
    EXPECT_EQ(diShdrMaterialOverrideColor(7), 1);
    diShdrMaterialOn(7, "Keep");
    EXPECT_EQ(diShdrMaterialOverrideColor(7), 0);
    EXPECT_EQ(diShdrMaterialOverrideColor(8), 1);
}

TEST_F(MaterialsTest, DeleteAllForgetsProgramsAndObjectsAndTheNextUseQueuesAgain)
{
    auto* steel = new MetalMaterial("Steel");
    HbDi::diMaterialRegister("Steel", steel);
    // Sends the prototype down its own road first, so that it has a program for
    // diShdrDelAllMaterial to forget; the IsValid check further down depends on this.
    pub().materialsOff = 1;
    diShdrMaterialOn(1, "Steel");
    pub().materialsOff = 0;
    MetalMaterial::alpha = 0.5f;
    diShdrMaterialOn(7, "Steel");
    EXPECT_FLOAT_EQ(uniform("ykuAlpha", 1)[0], 0.5f);
    // Values queued at creation stay until the object goes.
    MetalMaterial::alpha = 0.25f;
    diShdrMaterialOn(7, "Steel");
    EXPECT_FLOAT_EQ(uniform("ykuAlpha", 1)[0], 0.5f);

    diShdrDelAllMaterial();
    EXPECT_EQ(HbDi::materialInstanceCount(), 0u);
    EXPECT_FALSE(steel->IsValid());
    // The prototype outlives the deletion and stays registered, so the next switch-on can make a
    // new object, which then picks up the alpha of 0.25.
    EXPECT_EQ(MetalMaterial::live, 1);
    diShdrMaterialOn(7, "Steel");
    EXPECT_FLOAT_EQ(uniform("ykuAlpha", 1)[0], 0.25f);
}

TEST_F(MaterialsTest, RefusedSwitchesChangeNothing)
{
    HbDi::diMaterialRegister("Steel", new MetalMaterial("Steel"));
    HbDi::diMaterialRegister("Broken", new BrokenMaterial);
    diShdrMaterialOn(7, nullptr);
    diShdrMaterialOn(7, "");
    diShdrMaterialOn(7, "Unknown");
    diShdrMaterialOn(7, "Broken");
    // The level is lowered last, so the refusals above are due to the names and to the exception
    // from CreateInstance, which must not escape the switch. "Steel" is a good name and fails on
    // the level alone.
    TgDisplayLevel = 15;
    diShdrMaterialOn(7, "Steel");
    EXPECT_EQ(HbDi::materialInstanceCount(), 0u);
    EXPECT_EQ(TgDspShdrActiveId, 0u);
    EXPECT_EQ(MetalMaterial::live, 2);
}

}  // namespace
