#pragma once
// vx_resource_program: a shader program built from GLSL sources named after one base path:
// base + ".glslv" (vertex), ".glslf" (fragment) and, when present, ".glslg" (geometry).
//
// Each stage's source is composed here: "#version 330", an empty line, one "#define name value" line
// per define, then the file's lines with every line that contains "#include" replaced by the named
// file of the stage's folder (one level; the file name is taken from the line's tenth byte on, so
// only lines that begin with "#include " name their file correctly).
//
// Uniform and attribute locations are looked up for the names the materials register before the
// program is created: at most 64 uniforms and 8 attributes. Fragment outputs (at most 5) are bound to
// their colour indices before linking.
//
// A stage that does not compile or a program that does not link prints one line (the program, the
// stage and the first line of the driver's log, at most 200 bytes of it); the program is then not
// usable and every location stays -1.

#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/platform/gpu/gl.h"
#include "engine/platform/gpu/vx_resource.h"

#include <array>
#include <cstdint>

struct vx_shader_define
{
    vx_string name;
    vx_string value;
};

// A registered uniform or attribute: the name text (owned by the caller, not copied) and the
// location found at creation (-1 until then, and for names the linker dropped).
struct vx_program_binding
{
    const char* name = nullptr;
    gl_int location = -1;
};

// A fragment output bound to a colour attachment index before linking.
struct vx_program_output
{
    std::uint32_t index = 0;
    vx_string name;
};

class vx_resource_program : public vx_resource
{
public:
    static constexpr std::uint32_t max_uniforms = 64;
    static constexpr std::uint32_t max_attributes = 8;
    static constexpr std::uint32_t max_outputs = 5;
    // The most of a driver's log line that a failure prints.
    static constexpr std::size_t max_log_line = 200;

    // A program that a manager holds (count 1).
    vx_resource_program(std::uint8_t kind, vx_string base_path);
    // A program of location kind 0 that no manager holds (count 0), so frame processing never makes it.
    explicit vx_resource_program(vx_string base_path);

    // Compiles the stages and links; an optional geometry stage is used when its file exists.
    void create_gpu_object(vx_fair_mutex& file_lock) override;
    // Deletes the program and its shaders.
    void release_gpu_object() override;
    // Rebuilds from the source files: release, then create, reading under the given file lock.
    void update_gpu_object(vx_fair_mutex& file_lock) override;

    // Copies of (name, value), emitted in insertion order at the next creation or reload.
    void add_vertex_define(vx_string name, vx_string value);
    void add_fragment_define(vx_string name, vx_string value);

    // The next table entry for a name the caller keeps alive; null (logged) when the table is full.
    vx_program_binding* add_uniform(const char* name);
    vx_program_binding* add_attribute(const char* name);
    // Binds the output name (copied) to the colour index at the next build; false (logged) past five.
    bool add_output(std::uint32_t index, vx_string name);

    // Composes a stage's source from its file: true when the file does not read (text unchanged).
    [[nodiscard]] static bool compose_source(vx_fair_mutex& file_lock, std::uint8_t kind,
                                             const vx_string& stage_path,
                                             const vx_ring_array<vx_shader_define>& defines,
                                             vx_string& source);
    // Composes and compiles one stage into `shader`: 0 on success, 1 when the file does not read (no
    // shader object is made), 2 when the stage does not compile (the object is kept, one line printed).
    std::int32_t compile_shader(vx_fair_mutex& file_lock, const vx_string& stage_path, gl_enum stage,
                                gl_uint& shader, const vx_ring_array<vx_shader_define>& defines);

    [[nodiscard]] gl_uint program() const { return m_program; }
    [[nodiscard]] gl_uint vertex_shader() const { return m_vertex_shader; }
    [[nodiscard]] gl_uint fragment_shader() const { return m_fragment_shader; }
    [[nodiscard]] gl_uint geometry_shader() const { return m_geometry_shader; }
    [[nodiscard]] bool has_geometry_stage() const { return m_has_geometry_stage; }
    [[nodiscard]] const vx_string& base_path() const { return m_base_path; }
    [[nodiscard]] std::uint32_t uniform_count() const { return m_uniform_count; }
    [[nodiscard]] std::uint32_t attribute_count() const { return m_attribute_count; }
    [[nodiscard]] std::uint32_t output_count() const { return m_output_count; }
    [[nodiscard]] const vx_program_binding& uniform(std::uint32_t i) const { return m_uniforms[i]; }
    [[nodiscard]] const vx_program_binding& attribute(std::uint32_t i) const { return m_attributes[i]; }
    [[nodiscard]] const vx_program_output& output(std::uint32_t i) const { return m_outputs[i]; }
    [[nodiscard]] const vx_ring_array<vx_shader_define>& vertex_defines() const { return m_vertex_defines; }
    [[nodiscard]] const vx_ring_array<vx_shader_define>& fragment_defines() const
    {
        return m_fragment_defines;
    }
    // Built and linked: drawing with it does something.
    [[nodiscard]] bool usable() const { return m_usable; }

private:
    // Every location back to -1 and the program not usable.
    void forget_locations();
    // Compiles the stages that have files; false when one does not compile.
    bool compile_stages(vx_fair_mutex& file_lock);
    void look_up_locations();

    std::uint8_t m_kind;
    vx_string m_base_path;
    bool m_has_geometry_stage = false;
    gl_uint m_geometry_shader = 0;
    gl_uint m_vertex_shader = 0;
    gl_uint m_fragment_shader = 0;
    gl_uint m_program = 0;
    std::array<vx_program_binding, max_uniforms> m_uniforms{};
    std::uint32_t m_uniform_count = 0;
    std::array<vx_program_binding, max_attributes> m_attributes{};
    std::uint32_t m_attribute_count = 0;
    std::array<vx_program_output, max_outputs> m_outputs{};
    std::uint32_t m_output_count = 0;
    bool m_usable = false;
    vx_ring_array<vx_shader_define> m_vertex_defines;
    vx_ring_array<vx_shader_define> m_fragment_defines;
};
