// Shader objects: the base class of the entity, analysis and material
// shaders, the program cache, the utility stages, the teardown and the 3D
// noise texture.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>
#include <morvel/export.h>
#include <morvel/disp/glsl.h>
#include <morvel/disp/types.h>

struct DecalEntry;  // <morvel/disp/textures.h>

namespace HbDi {

// A shader object locates its GLSL files by category and name, builds its
// program once per name through TgShdrPrograms, queues its uniform values and
// uploads them when applied. Create and Apply throw TQ::TqException.
class MORVEL_DISP_API Shader {
public:
    struct TextureValue {
        uint32_t samplerType;  // GL sampler type of the uniform
        uint32_t texture;      // GL texture name
    };

    // Queued textures take the units from this one upward; the units below
    // carry the render-texture echo's depth maps.
    static constexpr int kFirstTextureUnit = 12;

    Shader() = default;
    Shader(const Shader&) = default;
    Shader(Shader&&) = default;
    Shader& operator=(const Shader&) = default;
    Shader& operator=(Shader&&) = default;
    // Registries delete derived objects through this class.
    virtual ~Shader();

    virtual std::vector<TeGLGLShaderType> GetTypes();
    // Queues the object's values with AddUniValue.
    virtual void SetUniforms() = 0;
    // Utility stage ids 0 to 14, in attach order.
    virtual std::vector<int> GetUtilityIds() = 0;
    // Light model 0 to 5, -1 for none.
    virtual int GetLightModel() = 0;

    void Init(const std::string& category, const std::string& name);
    // Forgets the program; it stays cached and the next Create finds it.
    void Reset();
    bool IsValid() const { return program != nullptr; }
    std::string Name() const { return name; }

    // Create, SetUniforms, Apply.
    void Use();
    void Create();
    void Apply();

    // Only the int form looks at the program: call it after Create. It
    // queues an int for an int uniform, a texture for a sampler uniform and
    // drops it otherwise (a bool uniform included).
    void AddUniValue(const std::string& name, int value);
    void AddUniValue(const std::string& name, float value);
    void AddUniValue(const std::string& name, double value);
    void AddUniValue(const std::string& name, const _Dpt3f& value);
    void AddUniValue(const std::string& name, const _Dpt3d& value);
    void AddUniValue(const std::string& name, const _Dcolor& value);
    void AddUniValue(const std::string& name, const _Dcolorf& value);
    void AddUniValue(const std::string& name, const _Dplanef& value);
    // 16 values, column after column.
    void AddUniValue(const std::string& name, const float* matrix);
    void AddUniValue(const std::string& name, const double* matrix);

    GLSLProgram* GetProgram() const { return program; }

protected:
    // Not owned: the program cache owns it.
    GLSLProgram* program = nullptr;
    std::unordered_map<std::string, int> intValues;
    std::unordered_map<std::string, std::vector<int>> intVectorValues;
    std::unordered_map<std::string, float> floatValues;
    std::unordered_map<std::string, std::vector<float>> floatVectorValues;
    std::unordered_map<std::string, TextureValue> textureValues;
    std::string category;
    std::string name;
};

}  // namespace HbDi

// Linked programs by shader name (not by category), owned until
// diShdrDelAllShaders.
extern MORVEL_DISP_API std::unordered_map<std::string, HbDi::GLSLProgram*> TgShdrPrograms;
// The program applied last.
extern MORVEL_DISP_API HbDi::GLSLProgram* DspShdrActive;
// 0 makes every program link the clip stage of the simplest form.
extern MORVEL_DISP_API int32_t TgShdrClipEnable;
// GL name of the 3D noise texture, 0 when there is none.
extern MORVEL_DISP_API uint32_t TgNoiseId;

// Deletes every utility stage; the next program that needs one makes it again.
MORVEL_DISP_API void diShdrDelAllUtil();
// Deletes every shader object, stage and program (display level 20 and up).
MORVEL_DISP_API void diShdrDelAllShaders();
// Loads the environment texture (shaders/textures/default.jpg) into the
// current GL context's texture cache, bound once and left off.
MORVEL_DISP_API void diShdrAddEnv();
// diTxtrDecalEnable (<morvel/disp/textures.h>) with the decal made on
// GL_TEXTURE_2D whatever TgGLTextureType says: the shaders sample 2D maps.
MORVEL_DISP_API int diShdrTxtrDecalEnable(int dims, int envIndex, int filter, int repeat, float opacity,
                                          const uint8_t* colourKey, const char* fileName, DecalEntry** entry);
// Makes the 64 x 64 x 64 RGBA noise texture unless it exists.
MORVEL_DISP_API void diShdrNoise3DCreate();
MORVEL_DISP_API void diShdrNoise3DDel();
