#pragma once
// The creature kind table: one definition per kind 0 to 104 (body, model offset, gait, strength,
// behaviour flags, animated mesh with its seasonal variants, display name and sound lists). Built
// whole on the first lookup, read-only afterwards except the meshes, which only
// load_creature_meshes and release_creature_meshes write while no tick runs.
//
// The table is indexed in one place, creature_definition_find; every other reader goes through it.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_array.h"
#include "engine/core/vx_string.h"
#include "world/characters/creature_kind.h"
#include "world/characters/skinned/c_skinned_mesh_instance.h"

#include <cstdint>

// Bits of c_creature_definition::flags.
enum e_creature_flags : std::uint32_t
{
    creature_flag_carryable = 0x1,
    creature_flag_seatable = 0x2,
    creature_flag_answers_call = 0x4,
    creature_flag_fetches = 0x8,
    creature_flag_predator = 0x10,
    creature_flag_grabs = 0x20,
    creature_flag_approaches_players = 0x40,
    creature_flag_flees_near = 0x80,
    creature_flag_flees_far = 0x100,
    creature_flag_swimmer = 0x200,
    creature_flag_pettable = 0x400,
    creature_flag_undead = 0x800,
};

// Sound variants of a creature's calls.
enum e_creature_sound_variant : std::int32_t
{
    creature_sound_idle = 0,
    creature_sound_alert = 1,
    creature_sound_pain = 2,
};

// One kind. Lengths are metres per unit of size.
struct c_creature_definition
{
    std::int32_t kind = 0;
    // The kind whose mesh gives this kind's clips.
    std::int32_t animation_kind = 0;
    // x: body radius, y: body length, z: leg length.
    vx_vec3 body_size;
    // The mesh origin relative to the body, in the body's axes.
    vx_vec3 model_offset;
    float mass = 0.0f;
    float turn_limit = 0.0f;
    float scale = 0.0f;
    float strength = 0.0f;
    float speed_factor = 0.0f;
    float walk_rate = 0.0f;
    float run_rate = 0.0f;
    std::uint32_t flags = 0;
    // 1 along x, 2 along y (upright), 3 along z (horizontal).
    std::int32_t body_axis = 0;
    vx_string mesh_path;
    vx_string mesh_path_halloween;
    vx_string mesh_path_christmas;
    vx_string display_name;
    // Sound-bank indices.
    vx_array<std::int32_t> idle_sounds;
    vx_array<std::int32_t> alert_sounds;
    vx_array<std::int32_t> pain_sounds;
    c_skinned_mesh_instance mesh;
};

// The definition of a kind, or null outside 0 to 104. The only place the table is indexed.
[[nodiscard]] const c_creature_definition* creature_definition_find(std::int32_t kind);

// The definition of a kind. Outside 0 to 104: a separate empty record (zero numbers, empty names,
// lists and mesh), with one rate-limited console line.
[[nodiscard]] const c_creature_definition& creature_definitions_get(std::int32_t kind);

// The name of the kind from the text table (ids 2231-2327, 2393-2400); empty outside 0 to 104.
[[nodiscard]] vx_string creature_kind_display_name(std::int32_t kind);

// Fills a table of 105 records (the lookup's first call does this once). Names come from the
// text table as it is at this moment.
void creature_definitions_build(vx_array<c_creature_definition>& table);

// Fills one record; gait is (speed_factor, walk_rate, run_rate). Empty seasonal paths become
// copies of mesh_path.
void creature_definition_set(c_creature_definition& record, std::int32_t kind, std::int32_t animation_kind,
                             const vx_vec3& body_size, const vx_vec3& model_offset, float scale,
                             float strength, const vx_vec3& gait, std::int32_t body_axis, std::uint32_t flags,
                             const char* mesh_path, const char* mesh_path_halloween,
                             const char* mesh_path_christmas);

// The sound-bank index at `position` of the kind's list of `variant` (0 idle, 1 alert, 2 pain), or
// -1 for a kind outside the table, a variant outside 0-2 or a position outside the list.
[[nodiscard]] std::int32_t creature_sound(std::int32_t kind, std::int32_t variant, std::int32_t position);

// The list a creature of the kind plays for `variant`: the variant itself when its list has
// entries, alert for a pain cry of a kind without pain sounds, else -1 (nothing is played).
[[nodiscard]] std::int32_t creature_sound_variant_to_play(std::int32_t kind, std::int32_t variant);

// The length of that list (0 for anything creature_sound refuses).
[[nodiscard]] std::uint32_t creature_sound_count(std::int32_t kind, std::int32_t variant);

// The mesh of a kind for load and release only; null outside 0 to 104.
[[nodiscard]] c_skinned_mesh_instance* creature_definition_mesh_slot(std::int32_t kind);
