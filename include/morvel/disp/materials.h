// Named materials: shader classes that another module of the application
// derives from HbDi::Material, registers by name as prototypes, and that
// the part-face draws switch on per material id. Beside them the built-in
// table of metal finishes that the host feeds to its own metal materials.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <morvel/export.h>
#include <morvel/disp/shader.h>

namespace HbDi {

// A material shader: the category "materials", files and program named
// after the material. A derived class supplies SetUniforms, GetUtilityIds,
// GetLightModel and CreateInstance.
class MORVEL_DISP_API Material : public Shader {
public:
    Material() = default;
    Material(const Material&) = default;
    Material(Material&&) = default;
    Material& operator=(const Material&) = default;
    Material& operator=(Material&&) = default;
    ~Material() override;

    // A new object of the same derived kind standing for material index
    // idx; the caller owns it.
    virtual Material* CreateInstance(int idx) = 0;
    // 1: the material replaces the face colour; 0: the face attributes are
    // sent after it.
    virtual int OverrideColor();

    int Idx() const { return idx; }
    void SetIdx(int index) { idx = index; }
    void Init(int index, const std::string& name);

protected:
    int32_t idx = 0;
};

// The prototypes by name (case-sensitive). The manager owns every prototype
// it holds and deletes it through the virtual destructor; it is never
// copied, so no prototype gets two owners.
class MORVEL_DISP_API MaterialManager {
public:
    MaterialManager() = default;
    MaterialManager(const MaterialManager&) = delete;
    MaterialManager& operator=(const MaterialManager&) = delete;
    ~MaterialManager();

    // Takes the prototype over and answers true. False leaves it to the
    // caller: a null name (logged), a null prototype, a name registered
    // already (the first prototype stays) or a prototype the manager holds
    // under another name.
    bool insert(const char* name, Material* prototype);
    // Null for a name nobody registered; a null name is logged.
    Material* find(const char* name) const;
    // Whether the manager owns this prototype, under whatever name.
    bool holds(const Material* prototype) const;
    // Every prototype forgets its program, which stays cached.
    void reset();
    // Deletes every prototype.
    void clear();
    size_t size() const { return prototypes_.size(); }

private:
    std::map<std::string, std::unique_ptr<Material>> prototypes_;
};

// Registers prototype under name with the module's manager, which takes it
// over. A prototype the manager cannot take is deleted here, since the
// caller has handed it over and learns nothing back; one the manager holds
// already is left where it is.
MORVEL_DISP_API void diMaterialRegister(const char* name, Material* prototype);

}  // namespace HbDi

// Switches the material of id on: from display level 20 the object made for
// (id, name) through the prototype of name, made and its uniforms queued at
// its first use; with materialsOff set, the prototype itself. Nothing for a
// null or empty name or a name without a prototype.
MORVEL_DISP_API void diShdrMaterialOn(int id, const char* name);
// OverrideColor of the object made for id; 1 when there is none.
MORVEL_DISP_API int diShdrMaterialOverrideColor(int id);
// The prototypes forget their programs and every per-id object is deleted.
MORVEL_DISP_API void diShdrDelAllMaterial();

// The shading record of a built-in metal finish.
struct _DfaceAt {
    int32_t kind;
    float value1, value2, value3, value4, value5, value6, value7, value8, value9;
    float color1[3];
    float color2[3];
};
static_assert(sizeof(_DfaceAt) == 64, "sixteen four-byte fields");

// The row of a metal finish: "Gold", "Gold Polished", ... (45 names, exact
// case). The reference stays valid for the life of the library. Throws
// TQ::TqException "Unknown material" for any other name.
MORVEL_DISP_API const _DfaceAt& ShdrMetalData(const std::string& name);
