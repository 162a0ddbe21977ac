#pragma once
// particle_definition: how one kind of particle is born, moves, ages and changes colour. The 37
// definitions are data files under "rom/graphics/particles/", XML with the root "definition";
// owners pick one by its slot index.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_string.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class vx_archive;
class vx_fair_mutex;
class vx_log_output;
namespace rapidxml
{
template <class Ch>
class xml_node;
}
using vx_xml_node = rapidxml::xml_node<char>;

inline constexpr std::uint32_t particle_definition_count = 37;
// A definition file longer than this is not read; its slot keeps the defaults.
inline constexpr std::uint32_t particle_definition_file_max_bytes = 64 * 1024;
// The folder of the definition files below the read-only data root.
inline constexpr std::string_view particle_definition_folder = "graphics/particles/";

// The file of each slot, in slot order.
extern const std::array<const char*, particle_definition_count> particle_definition_files;

// The slot of a definition file name; 0 when no slot has it.
[[nodiscard]] std::uint32_t particle_definition_index(std::string_view file_name);

struct particle_definition
{
    vx_string file_name;
    std::uint32_t index = 0;
    // Particles per call are spawn_magnitude x rate x 100 / 60.
    float spawn_magnitude = 1.0f;
    // Velocity factor per tick.
    float velocity_damping = 1.0f;
    // Share of (wind - velocity) added to the velocity per tick.
    float wind_factor = 1.0f;
    // Local frame, metres per tick.
    vx_vec3 velocity_base{0.0f, 1.0f, 0.0f};
    vx_vec3 velocity_variation{0.0f, 0.0f, 0.0f};
    // World axes, metres per tick per tick.
    vx_vec3 velocity_acceleration{0.0f, 0.0f, 0.0f};
    float scale_start = 0.0f;
    float scale_end = 1.0f;
    vx_color color_start{255, 255, 255, 255};
    vx_color color_end{255, 255, 255, 255};
    // r, g, b per channel; a is one spread shared by the three.
    vx_color color_variation{0, 0, 0, 0};
    // Seconds.
    float lifetime = 1.0f;
    float lifetime_variation = 0.0f;
    bool is_dissolve = true;
    bool is_strip = false;
    bool is_fire = false;
    // Metres within which a strip's newest point is moved instead of a new one added.
    float strip_threshold = 1.0f;

    // Every field but the file name and the index back to its default.
    void set_defaults();
    // The 17 bindings of the file's keys, in file order.
    void serialise(vx_archive& archive, vx_xml_node* element);
    // Defaults, then the file "graphics/particles/" + file name below "rom/". A file that is
    // missing, longer than particle_definition_file_max_bytes, unparsable or without the root
    // "definition" leaves the defaults; the line naming it goes to `failure_line` (when set).
    // False when the file is missing.
    bool load(vx_fair_mutex& file_lock, std::string* failure_line = nullptr);
    // Defaults, then the document text; null when it was read, else why it was not (the
    // record then holds the defaults).
    const char* read_text(std::string_view text);
    // Values the file cannot be trusted with: a non-finite number reads its default; lifetime,
    // its variation, the spawn magnitude and the strip threshold are at least 0.
    void sanitise();
};

// The file name and index of each slot from the table, then every slot loaded in order, with a
// line to `log` (when set) for each file that could not be used; when not one file is there
// (a data folder without particle files), one line says so.
void particle_definitions_load(std::array<particle_definition, particle_definition_count>& definitions,
                               vx_fair_mutex& file_lock, vx_log_output* log);
