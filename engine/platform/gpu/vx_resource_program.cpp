/*
 * Builds a GL program from stage files that share a base path. Creation forgets old locations,
 * composes and compiles each stage, binds outputs, links, and then looks up the registered
 * uniforms and attributes; the usable flag is set only at the very end. Registered names, defines
 * and outputs outlive the GL objects, so an update can release everything and create it again from
 * the files.
 */
#include "engine/platform/gpu/vx_resource_program.h"

#include "engine/core/console_log_format.h"
#include "engine/core/data_file.h"
#include "engine/core/text_util.h"

#include <cstring>
#include <string>
#include <utility>

namespace
{

constexpr gl_sizei compile_log_size = 2048;
constexpr gl_sizei link_log_size = 512;

// The part of the path before its last "/", or empty.
vx_string folder_of(const vx_string& path)
{
    const std::string_view text = path.view();
    const std::size_t slash = text.rfind('/');
    if (slash == std::string_view::npos)
    {
        return {};
    }
    return path.substring(0, static_cast<std::int32_t>(slash));
}

// The include line's file name: the bytes from the tenth on, without quotes and line ends.
vx_string include_name(const vx_string& line)
{
    // The text before the name, #include and one space, fills nine bytes, so the directive must
    // start the line. The line #include "common.glsl" leaves "common.glsl" with its quotes, which
    // the loop drops. Dropping carriage returns as well lets files with CRLF line ends work, since
    // the lines are split at the line feed only.
    const vx_string rest = line.substring(9, -1);
    vx_string name;
    name.fit_capacity(rest.length() + 1);
    std::uint32_t n = 0;
    for (const char c : rest.view())
    {
        if (c != '"' && c != '\r' && c != '\n')
        {
            name.data()[n++] = c;
        }
    }
    name.set_length(n);
    return name;
}

const char* stage_name(gl_enum stage)
{
    switch (stage)
    {
    case gl_const::vertex_shader:
        return "vertex";
    case gl_const::fragment_shader:
        return "fragment";
    default:
        return "geometry";
    }
}

// The log's first line, at most the printed length, with bytes outside printable ASCII as '?'.
std::string first_log_line(const char* log)
{
    std::string line;
    for (const char* c = log;
         *c != '\0' && *c != '\n' && *c != '\r' && line.size() < vx_resource_program::max_log_line; ++c)
    {
        const auto byte = static_cast<unsigned char>(*c);
        line.push_back(byte >= 0x20 && byte < 0x7F ? *c : '?');
    }
    return line;
}

} // namespace

vx_resource_program::vx_resource_program(std::uint8_t kind, vx_string base_path)
    : vx_resource(1), m_kind(kind), m_base_path(std::move(base_path))
{
}

vx_resource_program::vx_resource_program(vx_string base_path)
    : vx_resource(0), m_kind(0), m_base_path(std::move(base_path))
{
}

// Defines are read only while a stage is composed, so one added to a live program takes effect at
// its next update. They are written in the order added: name A with value 1 becomes the line
// #define A 1.
void vx_resource_program::add_vertex_define(vx_string name, vx_string value)
{
    m_vertex_defines.push_back({std::move(name), std::move(value)});
}

void vx_resource_program::add_fragment_define(vx_string name, vx_string value)
{
    m_fragment_defines.push_back({std::move(name), std::move(value)});
}

// Returns the entry the location will be written to, or null when the table is full. Each creation
// first resets the location to -1 and fills it in after a successful link.
vx_program_binding* vx_resource_program::add_uniform(const char* name)
{
    if (m_uniform_count == max_uniforms)
    {
        console_log_format("shader %s: uniform %s refused, the program holds %u\n", m_base_path.c_str(), name,
                           max_uniforms);
        return nullptr;
    }
    vx_program_binding& entry = m_uniforms[m_uniform_count++];
    entry.name = name;
    return &entry;
}

vx_program_binding* vx_resource_program::add_attribute(const char* name)
{
    if (m_attribute_count == max_attributes)
    {
        console_log_format("shader %s: attribute %s refused, the program holds %u\n", m_base_path.c_str(),
                           name, max_attributes);
        return nullptr;
    }
    vx_program_binding& entry = m_attributes[m_attribute_count++];
    entry.name = name;
    return &entry;
}

// The index is handed to GL just before linking, so an output added to a live program needs an
// update to count.
bool vx_resource_program::add_output(std::uint32_t index, vx_string name)
{
    if (m_output_count == max_outputs)
    {
        console_log_format("shader %s: output %s refused, the program binds %u\n", m_base_path.c_str(),
                           name.c_str(), max_outputs);
        return false;
    }
    m_outputs[m_output_count++] = {index, std::move(name)};
    return true;
}

// Returns true on failure, when the stage file cannot be read, and then leaves the source
// untouched. Otherwise the source is the version line, the defines, and the file's lines with each
// include replaced by its file's text.
bool vx_resource_program::compose_source(vx_fair_mutex& file_lock, std::uint8_t kind,
                                         const vx_string& stage_path,
                                         const vx_ring_array<vx_shader_define>& defines, vx_string& source)
{
    vx_string text;
    if (read_data_text(file_lock, kind, stage_path, text))
    {
        return true;
    }
    const vx_string folder = folder_of(stage_path);
    // GLSL wants the version directive ahead of all other code, so it is written here, before the
    // defines, and stage files carry none of their own.
    std::string composed = "#version 330\n\n";
    for (const vx_shader_define& define : defines)
    {
        composed.append("#define ")
            .append(define.name.view())
            .append(" ")
            .append(define.value.view())
            .append("\n");
    }
    vx_ring_array<vx_string> lines;
    split(text, "\n", lines);
    for (const vx_string& line : lines)
    {
        // The directive is looked for anywhere in the line, so a commented-out include is expanded
        // too. Included text is added as it stands, without a search for further includes.
        if (line.view().find("#include") == std::string_view::npos)
        {
            composed.append(line.view()).append("\n");
            continue;
        }
        // Includes are read from the stage file's own folder: shaders/a.glslf including b.glsl
        // reads shaders/b.glsl. One that cannot be read adds nothing.
        const vx_string path = vx_string_concat_text(folder, "/").append(include_name(line));
        vx_string included;
        if (!read_data_text(file_lock, kind, path, included))
        {
            composed.append(included.view()).append("\n");
        }
    }
    source.assign_bytes(composed.data(), static_cast<std::uint32_t>(composed.size()));
    return false;
}

// Returns 0 when the stage compiled, 1 when its file could not be read, and 2 when GL rejected it.
// After 1 the shader name is unchanged; after 2 it names the failed shader object, which
// release_gpu_object deletes later.
std::int32_t vx_resource_program::compile_shader(vx_fair_mutex& file_lock, const vx_string& stage_path,
                                                 gl_enum stage, gl_uint& shader,
                                                 const vx_ring_array<vx_shader_define>& defines)
{
    vx_string source;
    if (compose_source(file_lock, m_kind, stage_path, defines, source))
    {
        return 1;
    }
    const vx_gl_table& g = gl();
    shader = g.create_shader(stage);
    const gl_char* texts[1] = {source.c_str()};
    const gl_int lengths[1] = {static_cast<gl_int>(source.length())};
    g.shader_source(shader, 1, texts, lengths);
    g.compile_shader(shader);
    gl_int status = 0;
    g.get_shaderiv(shader, gl_const::compile_status, &status);
    if (status != 0)
    {
        return 0;
    }
    // Zero-filled here and terminated again after the call, so first_log_line finds an end even if
    // the log is empty or fills the buffer.
    char log[compile_log_size] = {};
    gl_sizei length = 0;
    g.get_shader_info_log(shader, compile_log_size, &length, log);
    log[compile_log_size - 1] = '\0';
    console_log_format("shader %s: %s stage does not compile: %s\n", m_base_path.c_str(), stage_name(stage),
                       first_log_line(log).c_str());
    return 2;
}

bool vx_resource_program::compile_stages(vx_fair_mutex& file_lock)
{
    // The results are joined with &=, which does not short-circuit: every stage is compiled and
    // logs its own error even after an earlier one failed. Only result 2 counts as failure; an
    // unreadable stage is left for the link to judge.
    bool compiled = true;
    const vx_string geometry_path = vx_string_concat_text(m_base_path, ".glslg");
    if (!data_file_missing(file_lock, m_kind, geometry_path))
    {
        m_has_geometry_stage = true;
        // The geometry stage gets no defines; the two lists belong to the vertex and fragment
        // stages.
        compiled &=
            compile_shader(file_lock, geometry_path, gl_const::geometry_shader, m_geometry_shader, {}) != 2;
    }
    compiled &= compile_shader(file_lock, vx_string_concat_text(m_base_path, ".glslv"),
                               gl_const::vertex_shader, m_vertex_shader, m_vertex_defines) != 2;
    compiled &= compile_shader(file_lock, vx_string_concat_text(m_base_path, ".glslf"),
                               gl_const::fragment_shader, m_fragment_shader, m_fragment_defines) != 2;
    return compiled;
}

void vx_resource_program::forget_locations()
{
    // Cleared before anything can fail, so a creation that returns early leaves the program marked
    // unusable and no location from the previous program behind. GL ignores uniform writes to
    // location -1.
    m_usable = false;
    for (vx_program_binding& entry : m_uniforms)
    {
        entry.location = -1;
    }
    for (vx_program_binding& entry : m_attributes)
    {
        entry.location = -1;
    }
}

void vx_resource_program::look_up_locations()
{
    const vx_gl_table& g = gl();
    for (std::uint32_t i = 0; i < m_uniform_count; ++i)
    {
        if (m_uniforms[i].name != nullptr)
        {
            // GL answers -1 for a name that is not active in the program, for instance a uniform
            // the shader never uses.
            m_uniforms[i].location = g.get_uniform_location(m_program, m_uniforms[i].name);
        }
    }
    for (std::uint32_t i = 0; i < m_attribute_count; ++i)
    {
        if (m_attributes[i].name != nullptr)
        {
            m_attributes[i].location = g.get_attrib_location(m_program, m_attributes[i].name);
        }
    }
}

void vx_resource_program::create_gpu_object(vx_fair_mutex& file_lock)
{
    forget_locations();
    if (!compile_stages(file_lock))
    {
        return;
    }
    const vx_gl_table& g = gl();
    m_program = g.create_program();
    if (m_program == 0)
    {
        return;
    }
    // Output bindings take effect only at the next link, so they have to be set before it.
    for (std::uint32_t i = 0; i < m_output_count; ++i)
    {
        g.bind_frag_data_location(m_program, m_outputs[i].index, m_outputs[i].name.c_str());
    }
    // A stage without a shader object is left out rather than attaching name 0.
    for (const gl_uint shader :
         {m_has_geometry_stage ? m_geometry_shader : 0u, m_vertex_shader, m_fragment_shader})
    {
        if (shader != 0)
        {
            g.attach_shader(m_program, shader);
        }
    }
    g.link_program(m_program);
    gl_int status = 0;
    g.get_programiv(m_program, gl_const::link_status, &status);
    if (status == 0)
    {
        char log[link_log_size] = {};
        gl_sizei length = 0;
        g.get_program_info_log(m_program, link_log_size, &length, log);
        log[link_log_size - 1] = '\0';
        console_log_format("shader %s: program does not link: %s\n", m_base_path.c_str(),
                           first_log_line(log).c_str());
        g.delete_program(m_program);
        // The deleted name may be handed out again: forget it, and find no locations in it.
        m_program = 0;
        return;
    }
    look_up_locations();
    m_usable = true;
}

void vx_resource_program::release_gpu_object()
{
    const vx_gl_table& g = gl();
    // GL ignores the name 0 in these deletes, so releasing also works after a creation that
    // stopped partway.
    g.delete_program(m_program);
    if (m_has_geometry_stage)
    {
        g.delete_shader(m_geometry_shader);
    }
    g.delete_shader(m_fragment_shader);
    g.delete_shader(m_vertex_shader);
    // Deleted names are handed out again; a stage that fails to read on the next creation must not
    // attach a name that now belongs to another shader.
    m_program = 0;
    m_usable = false;
    m_geometry_shader = 0;
    m_fragment_shader = 0;
    m_vertex_shader = 0;
}

// Rebuilds from the files as they are now, inside the same object, so holders of the program and
// its entries keep their pointers. The old program is gone before the new one is tried: if the
// rebuild fails, the program stays unusable until a later update succeeds.
void vx_resource_program::update_gpu_object(vx_fair_mutex& file_lock)
{
    release_gpu_object();
    create_gpu_object(file_lock);
}
