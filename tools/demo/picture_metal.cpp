// The part in the built-in metal finish "Gold Polished": a material of the
// host's own over the "Metal" shader sources, fed from the library's metal
// table, registered by name and given to every face.
#include "pictures.h"

#include <morvel/disp.h>

#include <string>

namespace demo {

namespace {

constexpr const char* kMaterial = "Gold";
constexpr const char* kFinish = "Gold Polished";
constexpr int kMaterialId = 7;
constexpr int kMaterialsSwitch = 1;  // the byte of TgVisualEnv that turns materials on

// A metal material as a host derives one: the finish's row as the uniforms
// of the "Metal" program.
class MetalMaterial : public HbDi::Material {
public:
    explicit MetalMaterial(std::string finish) : finish_(std::move(finish)) { Init(0, "Metal"); }

    void SetUniforms() override
    {
        const _DfaceAt& row = ShdrMetalData(finish_);
        AddUniValue("ykuMetalColor", _Dcolorf{row.color1[0], row.color1[1], row.color1[2]});
        AddUniValue("ykuMetalHighlight", _Dcolorf{row.color2[0], row.color2[1], row.color2[2]});
        AddUniValue("ykuDiffuse", row.value1);
        AddUniValue("ykuReflection", row.value5);
        AddUniValue("ykuIndex", row.value6);
        // The row's roughness as a Phong exponent.
        AddUniValue("ykuShininess", 2.0f / (row.value8 * row.value8) - 2.0f);
        AddUniValue("ykuAlpha", 1.0f);
    }
    std::vector<int> GetUtilityIds() override { return {10, 11}; }  // clipping, lighting
    int GetLightModel() override { return 4; }
    HbDi::Material* CreateInstance(int) override { return new MetalMaterial(*this); }
    int OverrideColor() override { return 1; }

private:
    std::string finish_;
};

}  // namespace

int metalPicture(PictureRun& run)
{
    Host& host = run.host;
    if (TgDisplayLevel < 20) {
        run.error = "materials need display level 20 or above, not " + std::to_string(TgDisplayLevel);
        return 1;
    }
    if (!host.setStyle(Style::Shaded, run.error))
        return 1;
    // The manager takes the prototype over; the shut-down deletes it.
    HbDi::diMaterialRegister(kMaterial, new MetalMaterial(kFinish));
    if (!host.setMaterial(kMaterialId, kMaterial, run.error))
        return 1;
    TgVisualEnv[kMaterialsSwitch] = 1;
    const bool drawn = host.repaint(run.image, run.error);
    TgVisualEnv[kMaterialsSwitch] = 0;
    run.note = std::string("material \"") + kMaterial + "\", finish \"" + kFinish + "\"";
    return drawn ? 0 : 1;
}

}  // namespace demo
