/*
 * Fills a table of particle records from XML files, falling back to built-in defaults wherever a
 * file or a value is unusable. The table loader names each slot, then has each record load itself;
 * loading checks the file's size, reads its text and passes it to the parser step, which binds the
 * keys and cleans the numbers. Every route begins by resetting the record, so values from an
 * earlier load cannot linger. Failures travel back as text and end up in one combined log write.
 */
#include "effects_audio/records/particle_definition.h"

#include "engine/core/data_file.h"
#include "engine/core/vx_log_output.h"
#include "engine/serialise/vx_archive.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>

// Position is the slot index, so inserting or moving a name shifts the index of those after it. A
// list shorter than the count would still compile and leave null entries, which the name lookup
// would then read as strings.
const std::array<const char*, particle_definition_count> particle_definition_files = {
    "fire.xml",
    "flare.xml",
    "exhaust.xml",
    "exhaust_damage_1.xml",
    "exhaust_strip.xml",
    "exhaust_damage_1_strip.xml",
    "tyre_smoke.xml",
    "shark_blood.xml",
    "player_blood.xml",
    "player_blood_splash.xml",
    "player_blood_splash_underwater.xml",
    "vehicle_impact_smoke.xml",
    "vehicle_damage.xml",
    "sparks.xml",
    "explosion.xml",
    "door_spray.xml",
    "darkness.xml",
    "water_jet_strip.xml",
    "main_explosion.xml",
    "main_explosion_smoke.xml",
    "main_explosion_splash.xml",
    "main_explosion_smoke_plume.xml",
    "main_explosion_fire_plume.xml",
    "flare_launch.xml",
    "weapon_muzzle_blast.xml",
    "splash.xml",
    "steam.xml",
    "coal_dust.xml",
    "vehicle_impact_splash.xml",
    "flash.xml",
    "ash.xml",
    "volcanic_ash_lite.xml",
    "volcanic_smoke.xml",
    "volcanic_steam.xml",
    "lava_splash.xml",
    "lava_splash_small.xml",
    "big_splash.xml",
};

// The comparison is exact, including case: "sparks.xml" gives 13. A result of 0 can also mean
// "fire.xml", so it does not by itself show that the name was unknown.
std::uint32_t particle_definition_index(std::string_view file_name)
{
    for (std::uint32_t i = 0; i < particle_definition_count; ++i)
    {
        if (file_name == particle_definition_files[i])
            return i;
    }
    return 0;
}

namespace
{

// Built from the member initialisers in the header, which makes those the single place to change a
// default.
const particle_definition default_definition{};

void finite_or(float& value, float fallback)
{
    if (!std::isfinite(value))
        value = fallback;
}

// Each component is judged alone: (nan, 3, 0) with the fallback (0, 1, 0) becomes (0, 3, 0).
void finite_or(vx_vec3& value, const vx_vec3& fallback)
{
    finite_or(value.x, fallback.x);
    finite_or(value.y, fallback.y);
    finite_or(value.z, fallback.z);
}

// The finite test has to run first, because std::max(NaN, 0) returns the NaN. So -2 becomes 0,
// while NaN and both infinities become the fallback.
void finite_at_least_zero(float& value, float fallback)
{
    finite_or(value, fallback);
    value = std::max(value, 0.0f);
}

} // namespace

void particle_definition::set_defaults()
{
    // The whole-record assignment below overwrites the name and slot too, so both are held aside
    // and put back.
    const vx_string name = file_name;
    const std::uint32_t slot = index;
    *this = default_definition;
    file_name = name;
    index = slot;
}

void particle_definition::serialise(vx_archive& archive, vx_xml_node* element)
{
    // Each binding hands over the default of its own field, so a new field needs its key here and,
    // if it is a float or vector, a line in sanitise.
    const particle_definition& d = default_definition;
    archive.serialise_float(element, "lifetime", lifetime, d.lifetime);
    archive.serialise_float(element, "lifetime_variation", lifetime_variation, d.lifetime_variation);
    archive.serialise_float(element, "spawn_magnitude", spawn_magnitude, d.spawn_magnitude);
    archive.serialise_float(element, "velocity_damping", velocity_damping, d.velocity_damping);
    archive.serialise_float(element, "wind_factor", wind_factor, d.wind_factor);
    archive.serialise_vec3(element, "velocity_base", velocity_base, d.velocity_base);
    archive.serialise_vec3(element, "velocity_variation", velocity_variation, d.velocity_variation);
    archive.serialise_vec3(element, "velocity_acceleration", velocity_acceleration, d.velocity_acceleration);
    archive.serialise_float(element, "scale_start", scale_start, d.scale_start);
    archive.serialise_float(element, "scale_end", scale_end, d.scale_end);
    archive.serialise_color(element, "color_start", color_start, d.color_start);
    archive.serialise_color(element, "color_end", color_end, d.color_end);
    archive.serialise_color(element, "color_variation", color_variation, d.color_variation);
    archive.serialise_bool(element, "is_dissolve", is_dissolve, d.is_dissolve);
    archive.serialise_bool(element, "is_strip", is_strip, d.is_strip);
    archive.serialise_bool(element, "is_fire", is_fire, d.is_fire);
    archive.serialise_float(element, "strip_threshold", strip_threshold, d.strip_threshold);
}

// Colours and flags need no check, since they cannot hold a non-finite value. Damping, wind,
// velocities and scales may be negative and are only made finite.
void particle_definition::sanitise()
{
    const particle_definition& d = default_definition;
    finite_at_least_zero(spawn_magnitude, d.spawn_magnitude);
    finite_or(velocity_damping, d.velocity_damping);
    finite_or(wind_factor, d.wind_factor);
    finite_or(velocity_base, d.velocity_base);
    finite_or(velocity_variation, d.velocity_variation);
    finite_or(velocity_acceleration, d.velocity_acceleration);
    finite_or(scale_start, d.scale_start);
    finite_or(scale_end, d.scale_end);
    finite_at_least_zero(lifetime, d.lifetime);
    finite_at_least_zero(lifetime_variation, d.lifetime_variation);
    finite_at_least_zero(strip_threshold, d.strip_threshold);
}

const char* particle_definition::read_text(std::string_view text)
{
    // Resetting before any check means that each early return leaves the defaults behind.
    set_defaults();
    // A text of exactly 65536 bytes is still read; one byte more is refused before the parser sees
    // it.
    if (text.size() > particle_definition_file_max_bytes)
        return "the file is longer than 64 KiB";
    vx_archive archive(e_archive_mode::xml, false);
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                              text.size());
    if (!archive.load_input(bytes))
        return "the file does not parse";
    vx_xml_node* root = vx_xml_document::first_child(archive.root(), "definition");
    if (root == nullptr)
        return "the file has no root \"definition\"";
    serialise(archive, root);
    // Runs after the binding because the parser accepts texts such as "nan" and "inf" as numbers.
    sanitise();
    return nullptr;
}

bool particle_definition::load(vx_fair_mutex& file_lock, std::string* failure_line)
{
    set_defaults();
    const vx_string path = vx_string_concat(vx_string(particle_definition_folder), file_name);
    const char* failure = nullptr;
    bool missing = false;
    vx_string resolved;
    resolve_data_path(data_location_rom, path, resolved);
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(resolved.c_str(), error);
    vx_string text;
    // The size on disk is checked first so that an oversized file is not read into memory. If the
    // size query itself fails, control goes on to the read, which returns true on failure and so
    // reports the file as missing.
    if (!error && size > particle_definition_file_max_bytes)
    {
        failure = "the file is longer than 64 KiB";
    }
    else if (read_data_text(file_lock, data_location_rom, path, text))
    {
        failure = "the file is missing or cannot be read";
        missing = true;
    }
    else
    {
        failure = read_text(text.view());
    }
    if (failure != nullptr)
    {
        set_defaults();
        if (failure_line != nullptr)
        {
            *failure_line = "Particle definition \"" + std::string(path.view()) + "\" not read: " + failure +
                            "; its defaults apply\n";
        }
    }
    // An oversized or unparsable file still returns true: it was there, and the failure line alone
    // tells of it.
    return !missing;
}

void particle_definitions_load(std::array<particle_definition, particle_definition_count>& definitions,
                               vx_fair_mutex& file_lock, vx_log_output* log)
{
    // Names are set before any load, since load builds its path from file_name.
    for (std::uint32_t n = 0; n < particle_definition_count; ++n)
    {
        definitions[n].file_name = vx_string(particle_definition_files[n]);
        definitions[n].index = n;
    }
    std::string lines;
    std::uint32_t missing = 0;
    for (particle_definition& definition : definitions)
    {
        std::string line;
        if (!definition.load(file_lock, &line))
            ++missing;
        lines += line;
    }
    // The log matters only from here on; without one the records are loaded all the same.
    if (log == nullptr)
        return;
    // When not a single file could be read, one summary replaces 37 separate lines. If even one
    // file was present, the collected lines are written instead, in slot order.
    if (missing == particle_definition_count)
        log->write(
            "Particle definitions: no file found below \"rom/graphics/particles/\"; the defaults apply\n");
    else if (!lines.empty())
        log->write(lines.c_str());
}
