#pragma once
// c_animation_controller: which clips of a character's body mesh show, and at which phase. 42
// named slots bound by name to the mesh's clips, a locomotion pair (the slot that plays and the
// one it blends to), a one-shot action that overrides the pair, and the carrying overlay.
//
// Times are 16-bit phases: 0 to 65535 is one cycle of a clip, advanced by rate x 100 a tick
// (every step through checked_int32, so a non-finite or huge value never reaches the
// conversion). Used on the update thread only; no locks.

#include "engine/core/math/easing.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"

#include <cstdint>

class c_skinned_mesh_instance;

// One named animation's playback record.
struct animation_slot
{
    // Position of the bound clip in the mesh's animations; -1 before binding, 0 when no clip has
    // the slot's name.
    std::int32_t clip = -1;
    float rate = 0.0f;
    vx_string name;
    std::uint16_t time = 0;
    // Follow-up when this slot ends as an action; not owned.
    animation_slot* next = nullptr;
    // For an action with a follow-up: the time after which it ends.
    std::uint16_t end_time = 65535;
};

class c_animation_controller
{
public:
    static constexpr std::uint32_t slot_count = 42;
    static constexpr std::int32_t mode_ground = 4;
    static constexpr std::int32_t mode_ladder = 5;
    static constexpr std::int32_t mode_swimming = 6;

    c_animation_controller();
    // The named members point into `slots`: never copied or moved.
    c_animation_controller(const c_animation_controller&) = delete;
    c_animation_controller& operator=(const c_animation_controller&) = delete;

    // Deletes any slots, creates the 42 and binds them to the mesh's clips by name (A to Z
    // folded, first match; clip 0 without one), links the follow-ups, clears the pair, action and
    // overlay, and selects.
    void init(const c_skinned_mesh_instance& mesh, float run_factor);
    // Once a tick: the blend, then the action or the playing slot's time.
    void update(const vx_vec3& velocity);
    // The target of the mode table; its time restarts, the blend only when the target changes.
    void select_locomotion();
    // A slot plays once as the action (null clears the action).
    void set_action(animation_slot* slot);
    // Each stores and reselects only on a change; mode 3 to 4 plays a landing first.
    void set_locomotion_mode(std::int32_t mode);
    void set_speed_level(std::int32_t level);
    void set_crouching(bool flag);
    void set_underwater(bool flag);
    void set_carrying(bool flag);

    // Readers for posing; an uninitialised controller gives clip 0 and time 0.
    [[nodiscard]] std::int32_t current_animation() const;
    [[nodiscard]] std::int32_t target_animation() const;
    [[nodiscard]] float blend_factor() const { return blend.get(); }
    [[nodiscard]] std::uint16_t current_time() const;
    [[nodiscard]] std::uint16_t target_time() const;
    // One cycle of ladder_move per 0.5 of ladder position.
    [[nodiscard]] std::uint16_t ladder_phase() const;

    // The idle actions allowed now (none unless standing still on the ground).
    void collect_idle_animations(vx_ring_array<animation_slot*>& list) const;
    // The named member at a position of the declaration order (emote_crash first); null before
    // init or past the 42.
    [[nodiscard]] animation_slot* named_slot(std::uint32_t index) const;

    // Owns every slot, in creation order.
    vx_ring_array<vx_owned_ptr<animation_slot>> slots;

    animation_slot* emote_crash = nullptr;
    animation_slot* emote_wave = nullptr;
    animation_slot* emote_wave_big = nullptr;
    animation_slot* emote_point = nullptr;
    animation_slot* emote_yes = nullptr;
    animation_slot* emote_no = nullptr;
    animation_slot* emote_facepalm = nullptr;
    animation_slot* emote_salute = nullptr;
    animation_slot* emote_point_aggressive = nullptr;
    animation_slot* dance_loop_action = nullptr;
    animation_slot* dance_loop_looping = nullptr;
    animation_slot* ground_idle = nullptr;
    animation_slot* ground_walk = nullptr;
    animation_slot* ground_jog = nullptr;
    animation_slot* ground_run = nullptr;
    animation_slot* crouch_idle = nullptr;
    animation_slot* crouch_move = nullptr;
    animation_slot* ladder_move = nullptr;
    animation_slot* seated_idle = nullptr;
    animation_slot* seated_idle_driver = nullptr;
    animation_slot* seated_standing = nullptr;
    animation_slot* seated_lying = nullptr;
    animation_slot* seated_hanging = nullptr;
    animation_slot* sitting_driver_wheel = nullptr;
    animation_slot* seated_standing_handle = nullptr;
    animation_slot* falling = nullptr;
    animation_slot* falling_jump = nullptr;
    animation_slot* jump = nullptr;
    animation_slot* jump_landing_idle = nullptr;
    animation_slot* jump_landing_jog = nullptr;
    animation_slot* climb_onto_surface = nullptr;
    animation_slot* salute_idle = nullptr;
    animation_slot* swimming_idle = nullptr;
    animation_slot* swimming_surface = nullptr;
    animation_slot* swimming_underwater = nullptr;
    animation_slot* carried = nullptr;
    animation_slot* carrying_mask = nullptr;
    animation_slot* idle_emote_crossed_arms = nullptr;
    animation_slot* idle_emote_crossed_arms_anx1 = nullptr;
    animation_slot* idle_emote_crossed_arms_anx2 = nullptr;
    animation_slot* idle_emote_anx_scratch_head = nullptr;
    animation_slot* idle_emote_anx_arm = nullptr;

    // Weight from current (0) to target (1): power kind, linear, 15 steps.
    c_math_blend_value<float> blend;
    float ladder_position = 0.0f;
    bool is_grounded = false;
    // Signed factor on current's advance; between -0.1 and 0.1 it reads as +-0.1.
    float playback_factor = 0.0f;
    animation_slot* current = nullptr;
    animation_slot* target = nullptr;
    animation_slot* action = nullptr;
    animation_slot* overlay = nullptr;
    // 0 idle, 1 walk, 2 jog, 3 run.
    std::int32_t speed_level = 0;
    // 0 to 13; any other value selects nothing.
    std::int32_t locomotion_mode = mode_ground;
    std::int32_t idle_set = 1;
    bool is_crouching = false;
    bool is_underwater = false;
    bool is_initialised = false;

private:
    // The slot the mode table gives now; null before init or for an unknown mode or level.
    [[nodiscard]] animation_slot* locomotion_choice() const;
    // Value 0, counter 0, start 0, target 1, change 1.
    void restart_blend();
};
