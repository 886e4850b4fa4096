// The built-in metal finishes: nine metals, each plain and in four finishes,
// laid out at compile time. No function of the library reads a row; the
// host feeds them to its own metal materials.
#include <morvel/disp/materials.h>

#include <array>
#include <string_view>
#include <morvel/disp/exception.h>

namespace {

// Where the host's logs place an unknown name.
constexpr int kUnknownLine = 29;
constexpr const char* kUnknownFile = "src\\lib\\shaders\\materials\\ShdrMetalData";

struct Metal {
    std::string_view name;
    float value6;
    float value8;
    float color1[3];
    float color2[3];
};

constexpr Metal kMetals[] = {
    {"Aluminum", 1.44f, 0.35f, {0.902f, 0.922f, 0.922f}, {1.0f, 1.0f, 1.0f}},
    {"Bronze", 1.18f, 0.25f, {0.804f, 0.498f, 0.196f}, {1.0f, 0.619f, 0.244f}},
    {"Copper", 1.1f, 0.25f, {0.855f, 0.541f, 0.404f}, {1.0f, 0.632f, 0.472f}},
    {"Gold", 0.47f, 0.35f, {0.949f, 0.714f, 0.0f}, {1.0f, 0.752f, 0.0f}},
    {"Nickel", 1.08f, 0.25f, {0.694f, 0.612f, 0.529f}, {1.0f, 0.895f, 0.762f}},
    {"Platinum", 2.33f, 0.25f, {0.729f, 0.729f, 0.722f}, {1.0f, 1.0f, 0.99f}},
    {"Silver", 0.18f, 0.35f, {0.675f, 0.675f, 0.675f}, {1.0f, 1.0f, 1.0f}},
    {"Steel", 2.5f, 0.25f, {0.576f, 0.565f, 0.549f}, {1.0f, 0.981f, 0.953f}},
    {"Titanium", 2.16f, 0.25f, {0.733f, 0.714f, 0.682f}, {1.0f, 0.974f, 0.93f}},
};

enum Finish { kPlain, kBrushed, kCast, kMatte, kPolished, kFinishCount };

// Each row name is the metal and, for a finish, a blank and the finish.
constexpr std::string_view kFinishNames[kFinishCount] = {"", "Brushed", "Cast", "Matte", "Polished"};

constexpr int kMetalCount = sizeof kMetals / sizeof kMetals[0];
constexpr int kRowCount = kMetalCount * kFinishCount;

constexpr _DfaceAt makeRow(const Metal& metal, Finish finish)
{
    _DfaceAt row{0,   0.7f, 0.0f, 1.0f, 0.0f, 20.0f, metal.value6, 10.0f, metal.value8, 0.0f,
                 {metal.color1[0], metal.color1[1], metal.color1[2]},
                 {metal.color2[0], metal.color2[1], metal.color2[2]}};
    switch (finish) {
    case kBrushed: row.value3 = 0.2f; row.value9 = 0.05f; break;
    case kCast: row.value8 = 0.4f; row.value9 = 0.01f; break;
    case kMatte: row.value5 = 0.0f; break;
    case kPolished: row.value5 = 50.0f; row.value8 = 0.1f; break;
    default: break;
    }
    return row;
}

struct Row {
    int metal;
    Finish finish;
    _DfaceAt values;
};

// Metal by metal in the order above, each plain row first.
constexpr std::array<Row, kRowCount> makeTable()
{
    std::array<Row, kRowCount> rows{};
    for (int m = 0; m < kMetalCount; ++m)
        for (int f = 0; f < kFinishCount; ++f)
            rows[m * kFinishCount + f] = Row{m, Finish(f), makeRow(kMetals[m], Finish(f))};
    return rows;
}

constexpr std::array<Row, kRowCount> kTable = makeTable();
static_assert(kTable.size() == 45);

bool rowNamed(const Row& row, std::string_view name)
{
    const std::string_view metal = kMetals[row.metal].name;
    if (name.substr(0, metal.size()) != metal)
        return false;
    std::string_view rest = name.substr(metal.size());
    if (row.finish == kPlain)
        return rest.empty();
    return rest.size() > 1 && rest[0] == ' ' && rest.substr(1) == kFinishNames[row.finish];
}

}  // namespace

const _DfaceAt& ShdrMetalData(const std::string& name)
{
    for (const Row& row : kTable)
        if (rowNamed(row, name))
            return row.values;
    throw TQ::TqException("Unknown material", kUnknownLine, kUnknownFile);
}
