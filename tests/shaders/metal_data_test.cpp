// The built-in metal table: rows by exact name, finishes over the plain
// rows, and the refusal of any other name.
#include <gtest/gtest.h>

#include <morvel/disp/exception.h>
#include <morvel/disp/materials.h>

namespace {

// Takes the fifteen values in field order: value1 to value9, then the two colours. The size is
// asserted before the loop so that a list of the wrong length cannot run past got. Floats are
// compared exactly, so the expected numbers must be written with the same digits as the table.
void expectRow(const _DfaceAt& row, const std::vector<float>& values)
{
    const float got[] = {row.value1, row.value2, row.value3, row.value4, row.value5, row.value6, row.value7,
                         row.value8, row.value9, row.color1[0], row.color1[1], row.color1[2],
                         row.color2[0], row.color2[1], row.color2[2]};
    EXPECT_EQ(row.kind, 0);
    ASSERT_EQ(values.size(), std::size(got));
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(got[i], values[i]) << "field " << i + 1;
}

// A finish changes a few fields and keeps the rest: "Gold Polished" differs from "Gold" only in
// value5, 20 to 50, and value8, 0.35 to 0.1. In the rows listed, colour 2 is colour 1 divided by
// its red to about three decimals, for gold 0.714 / 0.949 = 0.752.
TEST(MetalData, FinishesReplaceTheirFieldsOfThePlainRow)
{
    //              1     2  3     4  5      6      7      8      9      colour 1                 colour 2
    expectRow(ShdrMetalData("Gold"), {0.7f, 0, 1.0f, 0, 20, 0.47f, 10, 0.35f, 0, 0.949f, 0.714f, 0, 1, 0.752f, 0});
    expectRow(ShdrMetalData("Gold Polished"),
              {0.7f, 0, 1.0f, 0, 50, 0.47f, 10, 0.1f, 0, 0.949f, 0.714f, 0, 1, 0.752f, 0});
    expectRow(ShdrMetalData("Steel Brushed"),
              {0.7f, 0, 0.2f, 0, 20, 2.5f, 10, 0.25f, 0.05f, 0.576f, 0.565f, 0.549f, 1, 0.981f, 0.953f});
    expectRow(ShdrMetalData("Copper Cast"),
              {0.7f, 0, 1.0f, 0, 20, 1.1f, 10, 0.4f, 0.01f, 0.855f, 0.541f, 0.404f, 1, 0.632f, 0.472f});
    expectRow(ShdrMetalData("Silver Matte"),
              {0.7f, 0, 1.0f, 0, 0, 0.18f, 10, 0.35f, 0, 0.675f, 0.675f, 0.675f, 1, 1, 1});
    expectRow(ShdrMetalData("Titanium"),
              {0.7f, 0, 1.0f, 0, 20, 2.16f, 10, 0.25f, 0, 0.733f, 0.714f, 0.682f, 1, 0.974f, 0.93f});
}

TEST(MetalData, EveryMetalHasFiveRowsEachHandedOutFromOnePlace)
{
    // Nine metals with five finishes make 45 names.
    for (const char* metal : {"Aluminum", "Bronze", "Copper", "Gold", "Nickel", "Platinum", "Silver", "Steel",
                              "Titanium"}) {
        for (const char* finish : {"", " Brushed", " Cast", " Matte", " Polished"}) {
            const std::string name = std::string(metal) + finish;
            SCOPED_TRACE(name);
            const _DfaceAt& row = ShdrMetalData(name);
            // Equal addresses show that repeated lookups return the same stored row, so a
            // reference stays good after later calls. value6 belongs to the metal, and no finish
            // may change it.
            EXPECT_EQ(&ShdrMetalData(name), &row);
            EXPECT_EQ(row.value6, ShdrMetalData(metal).value6);
        }
    }
}

// The match is exact in case and spacing: a doubled or trailing space, a missing space or a
// shortened name is refused and not matched to the nearest row.
TEST(MetalData, OtherNamesThrowUnknownMaterial)
{
    for (const char* name : {"gold", "Gold ", "", "GoldPolished", "Gold  Polished", "Gold polished", "Gol",
                             "Gold Polished ", "Tin"}) {
        SCOPED_TRACE(name);
        try {
            ShdrMetalData(name);
            // Reached only if the lookup returned. An exception of another type is not caught here
            // and ends the test as a failure.
            ADD_FAILURE() << "no exception";
        } catch (const TQ::TqException& e) {
            EXPECT_STREQ(e.what(), "Unknown material");
            EXPECT_EQ(e.line, 29);
            EXPECT_EQ(e.file, "src\\lib\\shaders\\materials\\ShdrMetalData");
        }
    }
}

}  // namespace
