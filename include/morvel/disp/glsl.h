// Thin wrappers of GLSL stages and linked programs. They throw
// TQ::TqException; the callers of the exported interface catch it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>
#include <morvel/export.h>
#include <morvel/disp/types.h>

// Pipeline stage of a GLSL source.
enum TeGLGLShaderType : int32_t {
    kShaderVertex = 0,
    kShaderFragment = 1,
    kShaderGeometry = 2,
    kShaderTessControl = 3,
    kShaderTessEvaluation = 4,
};

// GL name of the program in use, 0 when none.
extern MORVEL_DISP_API uint32_t TgDspShdrActiveId;

namespace HbDi {

struct TsProgramUniform {
    uint32_t type;      // GL type constant
    int32_t location;
    uint32_t size;      // array size; 1 for a plain uniform
};

// A uniform's name as the setters that run at every group of a draw give
// it: each program looks it up in its table once and keeps the entry, so a
// set builds no string and hashes nothing. Made once (a static) per name.
class MORVEL_DISP_API UniformName {
public:
    explicit UniformName(const char* name);
    UniformName(const UniformName&) = delete;
    UniformName& operator=(const UniformName&) = delete;

    const std::string& text() const { return text_; }
    uint32_t slot() const { return slot_; }

private:
    std::string text_;
    uint32_t slot_;
};

class MORVEL_DISP_API GLSLShader {
public:
    static constexpr uint32_t kNoShader = 0xFFFFFFFFu;

    // Reads fileName, with the stage's extension appended unless the name
    // contains ".glsl", and compiles it. A file that does not open leaves
    // the stage without a GL object (id kNoShader).
    GLSLShader(const std::string& fileName, TeGLGLShaderType stage);
    GLSLShader() = default;
    GLSLShader(const GLSLShader&) = delete;
    GLSLShader& operator=(const GLSLShader&) = delete;
    ~GLSLShader();

    // A failed compile keeps the GL object; its info log goes to the module
    // log at debug level.
    void compile(const std::string& source, TeGLGLShaderType stage);
    uint32_t id() const { return id_; }

    // ".vert", ".frag", ".geom", ".tessc", ".tesse"; null outside 0 to 4.
    static const char* extension(TeGLGLShaderType stage);

private:
    uint32_t id_ = kNoShader;
    // Share group of the context the stage was compiled in.
    unsigned long glGroup_ = 0;
};

// A program and the table of its active uniforms. A copy names the same GL
// program: only one of them may be destroyed. Copies share the record of
// the values the program holds, by which a set of the value it already
// holds sends nothing.
class MORVEL_DISP_API GLSLProgram {
public:
    GLSLProgram();
    GLSLProgram(const GLSLProgram&) = default;
    GLSLProgram& operator=(const GLSLProgram&) = default;
    // Deletes every attached stage, shared ones included.
    ~GLSLProgram();

    bool addShader(const GLSLShader& stage);
    // Binds the "yka" attribute locations above display level 20, links and
    // records the active uniforms.
    void prepare();
    void link() const;
    void addUniforms();
    void addUniform(const std::string& name, unsigned type, unsigned size);
    // Makes the program current and records it in TgDspShdrActiveId.
    void use() const;

    uint32_t id() const { return id_; }
    const std::vector<uint32_t>& attached() const { return attached_; }
    // All fields 0 for a name the program does not have.
    TsProgramUniform uniform(const std::string& name) const;
    // Arrays are listed as "name[0]", as GL reports them.
    const std::unordered_map<std::string, TsProgramUniform>& uniforms() const { return uniforms_; }

    // Binds texture on unit and points the sampler uniform name at it.
    // False for a unit the GL implementation does not have.
    bool setTexture1D(const std::string& name, int texture, int unit);
    bool setTexture2D(const std::string& name, int texture, int unit);
    bool setTexture3D(const std::string& name, int texture, int unit);
    bool setTextureCube(const std::string& name, int texture, int unit);

    // A name not in the uniform table is ignored.
    void setUniform(const std::string& name, int value);
    void setUniform(const std::string& name, float value);
    void setUniform(const std::string& name, double value);
    void setUniform(const std::string& name, const _Dpt3d& value);
    void setUniform(const std::string& name, const _Dpt3f& value);
    void setUniform(const std::string& name, const _Dcolor& value);
    void setUniform(const std::string& name, const _Dcolorf& value);
    void setUniform(const std::string& name, const _Dplanef& value);
    // 16 floats, column after column.
    void setUniform(const std::string& name, const float* matrix);
    // By the uniform's GL type; sends at most as many elements as the vector
    // holds. Throws "Unknown uniform type" for a type of another kind.
    void setUniform(const std::string& name, const std::vector<int>& values);
    void setUniform(const std::string& name, const std::vector<float>& values);
    // The same by an interned name.
    void setUniform(const UniformName& name, int value);
    void setUniform(const UniformName& name, float value);
    void setUniform(const UniformName& name, const _Dcolor& value);
    void setUniform(const UniformName& name, const _Dcolorf& value);

    // While set, told every name a program is sent or asked for that it does
    // not declare: what the library sends that reaches no stage.
    static void (*undeclared)(const GLSLProgram& program, const std::string& name);

private:
    // A table entry as a slot resolved it: kUnresolved until first asked.
    struct Slot {
        enum State : uint8_t { kUnresolved, kPresent, kAbsent };
        State state = kUnresolved;
        TsProgramUniform uniform{};
    };
    // The last value sent to a plain (non-array) uniform, by location:
    // kind is the GL type it was sent as, 0 while not known.
    struct Held {
        uint32_t kind = 0;
        uint32_t words[4] = {};
    };

    bool setTexture(unsigned target, const std::string& name, int texture, int unit);
    const TsProgramUniform* find(const std::string& name) const;
    const TsProgramUniform* find(const UniformName& name) const;
    // True when u already holds the count words sent as kind; otherwise
    // records them (or forgets u where they cannot be kept) and is false.
    bool holds(const TsProgramUniform& u, uint32_t kind, const void* words, int count) const;
    void forget(const TsProgramUniform& u) const;
    void send(const TsProgramUniform* u, int value) const;
    void send(const TsProgramUniform* u, float value) const;
    void send(const TsProgramUniform* u, const _Dcolorf& value) const;

    uint32_t id_;
    // Share group of the context the program was made in.
    unsigned long glGroup_ = 0;
    std::unordered_map<std::string, TsProgramUniform> uniforms_;
    std::vector<uint32_t> attached_;
    mutable std::vector<Slot> slots_;
    std::shared_ptr<std::vector<Held>> held_ = std::make_shared<std::vector<Held>>();
};

}  // namespace HbDi
