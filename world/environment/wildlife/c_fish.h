#pragma once
// c_fish: one fish of the wildlife manager: its species, state, timers and headings (saved and
// replicated), its physics capsule moved by impulses, and its water interaction and behaviour.

#include "engine/core/math/easing.h"
#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "engine/serialise/xml_library.h"
#include "world/environment/wildlife/wildlife_scare_list.h"
#include "world/environment/wildlife/wildlife_world.h"
#include "world/objects/motion_record.h"
#include "world/objects/transform_track.h"

#include <cstdint>

class c_fish;
class vx_archive;
class vx_physics_scene;
class vx_physics_scene_object_capsule;
class rate_limited_log;

enum e_fish_state : std::int32_t
{
    e_fish_state_swimming = 0,
    e_fish_state_fleeing = 1,
    e_fish_state_stranded = 2,
    e_fish_state_dead = 3,
};

// The owner record a fish's capsule points at (physics owner kind 10).
struct fish_physics_tag
{
    static constexpr std::int32_t owner_kind = 10;
    std::int32_t kind = owner_kind;
    c_fish* fish = nullptr;
};

// The ranges of the saved and replicated timers.
inline constexpr std::int32_t fish_scare_ticks = 300;
inline constexpr std::int32_t fish_jump_ticks = 180;
inline constexpr std::int32_t fish_dry_ticks = 2000;
inline constexpr float fish_scale_min = 0.1f;
inline constexpr float fish_scale_max = 10.0f;
// The ray casts of the jumps and the obstacle probe.
inline constexpr std::int32_t fish_ray_group = 127;
inline constexpr std::int32_t fish_ray_mask = 255;

// What c_fish::tick reaches; see wildlife_tick_context.
struct fish_tick_context
{
    vx_physics_scene* physics = nullptr;
    const wildlife_sea* sea = nullptr;
    const wildlife_vehicles* vehicles = nullptr;
    wildlife_effects* effects = nullptr;
    const wildlife_scare_list* scare_sources = nullptr;
};

class c_fish
{
public:
    c_fish();
    c_fish(const c_fish&) = delete;
    c_fish& operator=(const c_fish&) = delete;

    // Speed factor and swim blend for the state when it differs or `forced`.
    void set_state(std::int32_t state, bool forced);
    // Both directions, both modes. Reading repairs what it cannot use (see the fields); `log`
    // takes one line per repaired entry.
    void serialise(vx_archive& archive, vx_xml_node* node);
    // Brings values from a save or an event into range: false when the fish must not exist (a
    // species outside the table).
    bool repair_read_values();

    // The body length times the scale.
    [[nodiscard]] float length() const;
    [[nodiscard]] vx_vec3d position() const { return transform.translation(); }

    // Buoyancy and drag from the water around the fish; returns the immersion 0..1.
    float water_interaction(const fish_tick_context& context);
    // One tick of behaviour (water, fright, stranding, swimming, jumping, death).
    void tick(const fish_tick_context& context);

    std::int32_t fish_type = 0;
    std::int32_t fish_state = e_fish_state_swimming;
    // Local +Y is the head, local +Z the back.
    vx_mat4d transform;
    std::uint32_t uid = 0;
    std::int32_t scare_timer = fish_scare_ticks;
    std::int32_t jump_timer = fish_jump_ticks;
    std::int32_t out_of_water_timer = fish_dry_ticks;
    float scale = 1.0f;
    float turn_factor = 0.0f;
    float door_stuck = 0.0f;
    vx_vec3 target_heading{0.0f, 0.0f, 1.0f};
    vx_vec3 flee_heading{0.0f, 0.0f, 1.0f};
    std::int32_t despawn_ticks = 0;
    vx_physics_scene_object_capsule* body = nullptr;
    fish_physics_tag tag;
    transform_track<> track;
    // The authority's motion state and what each peer was last sent (event 129).
    motion_record motion;
    c_math_blend_value<float> swim_blend{1.0f, 20.0f, e_blend_mode_out, e_blend_kind_power};
    float speed_factor = 1.0f;
    float swim_phase = 0.0f;
    float immersion = 1.0f;
    std::int32_t ticks_out_of_water = 0;

private:
    void set_blend_target(float target);
    void tick_swimming(const fish_tick_context& context);
    void tick_stranded(const fish_tick_context& context);
    void test_scare_sources(const vx_ring_array<wildlife_scare_source>& sources);
};

// The initial values of every field (tag pointing at the fish, the track at the identity).
void fish_record_init(c_fish& fish);
