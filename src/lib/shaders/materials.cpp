// Named materials: the prototype registry, the per-id objects made from the
// prototypes and the switch that the part-face draws call.
#include <morvel/disp/materials.h>

#include <morvel/disp/callbacks.h>
#include <morvel/disp/level.h>
#include <morvel/disp/module.h>
#include <morvel/disp/shader_matrices.h>
#include <morvel/disp/shader_uniforms.h>

#include "entity_internal.h"
#include "materials_internal.h"

namespace HbDi {

namespace {

constexpr int kShaderLevel = 20;
constexpr const char* kEmptyName = "the name can not be empty";

// The object made for a material id, and the name it was made from: a
// second name under the same id makes its own object.
struct MaterialInstance {
    std::string name;
    std::unique_ptr<Material> material;
};

// Not per environment nor per context. Deleting an object makes no GL call,
// so the static destructor may run it.
std::map<int, MaterialInstance> gInstances;

// The host's index for a material id; the id itself unless the host answers 0.
int materialIndex(int id)
{
    int index = id;
    if (TgDspPtrs.materialQuery && TgDspPtrs.materialQuery(id, &index) == 0)
        return index;
    return id;
}

Material* instanceFor(int id, const std::string& name)
{
    auto found = gInstances.find(id);
    if (found != gInstances.end() && found->second.name == name)
        return found->second.material.get();
    Material* prototype = Module::matMan().find(name.c_str());
    if (!prototype)
        return nullptr;
    const int index = materialIndex(id);
    std::unique_ptr<Material> made(prototype->CreateInstance(index));
    if (!made)
        return nullptr;
    made->SetIdx(index);
    made->Create();
    made->SetUniforms();
    // Entered only once made whole: a throw above leaves the registry as it
    // was and frees the object.
    Material* kept = made.get();
    gInstances[id] = MaterialInstance{name, std::move(made)};
    return kept;
}

void materialOn(int id, const char* name)
{
    Material* material = instanceFor(id, name);
    if (!material || !material->IsValid())
        return;
    material->Apply();
    diShdrSetMat_ProjModelView();
    diShdrSetActMat();
    diShdrSetMat_ModelView();
    diShdrSetClipPlanes();
    diShdrSetRTEcho();
}

// The prototype drawn as it stands: no host index, no per-id object, no
// clip uniforms.
void prototypeOn(int id, const char* name)
{
    Material* prototype = Module::matMan().find(name);
    if (!prototype)
        return;
    prototype->SetIdx(id);
    prototype->Use();
    diShdrSetMat_ProjModelView();
    diShdrSetActMat();
    diShdrSetMat_ModelView();
    diShdrSetRTEcho();
}

}  // namespace

Material::~Material() = default;

int Material::OverrideColor()
{
    return 1;
}

void Material::Init(int index, const std::string& name)
{
    idx = index;
    Shader::Init("materials", name);
}

MaterialManager::~MaterialManager()
{
    clear();
}

bool MaterialManager::insert(const char* name, Material* prototype)
{
    if (!name) {
        Module::log().error("%s", kEmptyName);
        return false;
    }
    if (!prototype || prototypes_.count(name) || holds(prototype))
        return false;
    prototypes_.emplace(name, prototype);
    return true;
}

Material* MaterialManager::find(const char* name) const
{
    if (!name) {
        Module::log().error("%s", kEmptyName);
        return nullptr;
    }
    auto found = prototypes_.find(name);
    return found == prototypes_.end() ? nullptr : found->second.get();
}

void MaterialManager::reset()
{
    for (auto& [name, material] : prototypes_)
        material->Reset();
}

void MaterialManager::clear()
{
    prototypes_.clear();
}

bool MaterialManager::holds(const Material* prototype) const
{
    for (const auto& [name, material] : prototypes_)
        if (material.get() == prototype)
            return true;
    return false;
}

void diMaterialRegister(const char* name, Material* prototype)
{
    MaterialManager& manager = Module::matMan();
    if (!manager.insert(name, prototype) && !manager.holds(prototype))
        delete prototype;
}

size_t materialInstanceCount()
{
    return gInstances.size();
}

Material* materialInstance(int id)
{
    auto found = gInstances.find(id);
    return found == gInstances.end() ? nullptr : found->second.material.get();
}

}  // namespace HbDi

void diShdrMaterialOn(int id, const char* name)
{
    if (TgDisplayLevel < HbDi::kShaderLevel || !name || !*name)
        return;
    try {
        if (YkDispPubVars::get(nullptr).materialsOff)
            HbDi::prototypeOn(id, name);
        else
            HbDi::materialOn(id, name);
    } catch (...) {
    }
}

int diShdrMaterialOverrideColor(int id)
{
    try {
        if (HbDi::Material* material = HbDi::materialInstance(id))
            return material->OverrideColor();
    } catch (...) {
    }
    return 1;
}

void diShdrDelAllMaterial()
{
    try {
        if (HbDi::Module::_materialManager)
            HbDi::Module::_materialManager->reset();
        HbDi::gInstances.clear();
    } catch (...) {
    }
}
