// A host's metal material as the tests supply it: the "Metal" sources of
// the materials folder fed from a row of the built-in metal table. Counts
// its live objects, so that a test sees every one deleted through the base.
#pragma once

#include <string>
#include <morvel/disp/materials.h>

namespace morvel::test {

class MetalMaterial : public HbDi::Material {
public:
    explicit MetalMaterial(std::string row, int overrideColor = 1)
        : row_(std::move(row)), overrideColor_(overrideColor)
    {
        Init(0, "Metal");
        ++live;
    }
    MetalMaterial(const MetalMaterial& other) : HbDi::Material(other), row_(other.row_), overrideColor_(other.overrideColor_)
    {
        ++live;
    }
    ~MetalMaterial() override { --live; }

    void SetUniforms() override
    {
        const _DfaceAt& row = ShdrMetalData(row_);
        AddUniValue("ykuMetalColor", _Dcolorf{row.color1[0], row.color1[1], row.color1[2]});
        AddUniValue("ykuMetalHighlight", _Dcolorf{row.color2[0], row.color2[1], row.color2[2]});
        AddUniValue("ykuDiffuse", row.value1);
        AddUniValue("ykuReflection", row.value5);
        AddUniValue("ykuIndex", row.value6);
        AddUniValue("ykuShininess", 2.0f / (row.value8 * row.value8) - 2.0f);
        AddUniValue("ykuAlpha", alpha);
    }
    std::vector<int> GetUtilityIds() override { return {10, 11}; }
    int GetLightModel() override { return 4; }
    HbDi::Material* CreateInstance(int) override { return new MetalMaterial(*this); }
    int OverrideColor() override { return overrideColor_; }

    static inline int live = 0;
    // What the next SetUniforms queues as the opacity.
    static inline float alpha = 1.0f;

private:
    std::string row_;
    int overrideColor_;
};

}  // namespace morvel::test
