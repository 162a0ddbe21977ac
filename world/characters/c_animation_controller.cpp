/*
 * Chooses the clip a character plays, advances its 16-bit time and fades from one clip to the
 * next. init() builds the slots from a table and must come first, since no locomotion clip is
 * chosen before it. Setters that change the movement state go through select_locomotion(), which
 * sets target and restarts the blend; update() then makes target current once the blend is full.
 * An action started by set_action() hides both until it ends. The getters report the resulting
 * clips and times.
 */
#include "world/characters/c_animation_controller.h"

#include "engine/core/math/scalar.h"
#include "world/characters/skinned/c_skinned_mesh_instance.h"

#include <array>
#include <cmath>

namespace
{

using slot_member = animation_slot* c_animation_controller::*;

// Ties a clip name and rate to the controller field that will point at the slot. The name can't
// serve as the key, because dance_loop is used by two rows with different fields.
struct animation_slot_plan
{
    const char* name;
    // In hundreds of time units per update: a rate of 3 adds 300, so a full cycle of 65536 takes
    // about 218 updates.
    float rate;
    slot_member member;
};

// The 42 slots in creation order. ground_run's rate is multiplied by the run factor.
const std::array<animation_slot_plan, c_animation_controller::slot_count>& animation_slot_plans()
{
    using c = c_animation_controller;
    // Built on the first call and shared by all controllers, so it must not hold anything that
    // belongs to one of them, such as the run factor.
    static const std::array<animation_slot_plan, c::slot_count> plans{{
        {"ground_idle", 3.0f, &c::ground_idle},
        {"ground_walk", 8.0f, &c::ground_walk},
        {"ground_jog", 18.0f, &c::ground_jog},
        {"ground_run", 18.0f, &c::ground_run},
        {"ladder_move", 18.0f, &c::ladder_move},
        {"falling", 1.0f, &c::falling},
        {"falling_jump", 3.0f, &c::falling_jump},
        {"jump", 30.0f, &c::jump},
        {"jump_landing_idle", 30.0f, &c::jump_landing_idle},
        {"jump_landing_jog", 30.0f, &c::jump_landing_jog},
        {"climb_onto_surface", 6.6f, &c::climb_onto_surface},
        {"crouch_idle", 3.0f, &c::crouch_idle},
        {"crouch_move", 18.0f, &c::crouch_move},
        {"swimming_idle", 8.0f, &c::swimming_idle},
        {"swimming_underwater", 10.0f, &c::swimming_underwater},
        {"swimming_surface", 10.0f, &c::swimming_surface},
        {"carried", 1.0f, &c::carried},
        {"seated_idle", 3.0f, &c::seated_idle},
        {"seated_idle_driver", 3.0f, &c::seated_idle_driver},
        {"seated_standing", 3.0f, &c::seated_standing},
        {"seated_lying", 3.0f, &c::seated_lying},
        {"seated_hanging", 3.0f, &c::seated_hanging},
        {"sitting_driver_wheel", 3.0f, &c::sitting_driver_wheel},
        {"seated_standing_handle", 3.0f, &c::seated_standing_handle},
        {"salute_idle", 5.5f, &c::salute_idle},
        {"carrying_mask", 1.0f, &c::carrying_mask},
        {"dance_loop", 15.0f, &c::dance_loop_looping},
        {"emote_wave_big", 4.0f, &c::emote_wave_big},
        {"emote_crash", 3.5f, &c::emote_crash},
        {"emote_wave", 6.0f, &c::emote_wave},
        {"emote_point", 6.0f, &c::emote_point},
        {"emote_yes", 8.0f, &c::emote_yes},
        {"emote_no", 5.5f, &c::emote_no},
        {"emote_facepalm", 4.5f, &c::emote_facepalm},
        {"emote_salute", 5.5f, &c::emote_salute},
        {"emote_point_aggressive", 6.0f, &c::emote_point_aggressive},
        {"dance_loop", 15.0f, &c::dance_loop_action},
        {"idle_emote_crossed_arms", 2.0f, &c::idle_emote_crossed_arms},
        {"idle_emote_crossed_arms_anx1", 2.0f, &c::idle_emote_crossed_arms_anx1},
        {"idle_emote_crossed_arms_anx2", 2.0f, &c::idle_emote_crossed_arms_anx2},
        {"idle_emote_anx_scratch_head", 2.0f, &c::idle_emote_anx_scratch_head},
        {"idle_emote_anx_arm", 3.0f, &c::idle_emote_anx_arm},
    }};
    return plans;
}

// The named members in their declaration order.
constexpr std::array<slot_member, c_animation_controller::slot_count> declaration_order{
    &c_animation_controller::emote_crash,
    &c_animation_controller::emote_wave,
    &c_animation_controller::emote_wave_big,
    &c_animation_controller::emote_point,
    &c_animation_controller::emote_yes,
    &c_animation_controller::emote_no,
    &c_animation_controller::emote_facepalm,
    &c_animation_controller::emote_salute,
    &c_animation_controller::emote_point_aggressive,
    &c_animation_controller::dance_loop_action,
    &c_animation_controller::dance_loop_looping,
    &c_animation_controller::ground_idle,
    &c_animation_controller::ground_walk,
    &c_animation_controller::ground_jog,
    &c_animation_controller::ground_run,
    &c_animation_controller::crouch_idle,
    &c_animation_controller::crouch_move,
    &c_animation_controller::ladder_move,
    &c_animation_controller::seated_idle,
    &c_animation_controller::seated_idle_driver,
    &c_animation_controller::seated_standing,
    &c_animation_controller::seated_lying,
    &c_animation_controller::seated_hanging,
    &c_animation_controller::sitting_driver_wheel,
    &c_animation_controller::seated_standing_handle,
    &c_animation_controller::falling,
    &c_animation_controller::falling_jump,
    &c_animation_controller::jump,
    &c_animation_controller::jump_landing_idle,
    &c_animation_controller::jump_landing_jog,
    &c_animation_controller::climb_onto_surface,
    &c_animation_controller::salute_idle,
    &c_animation_controller::swimming_idle,
    &c_animation_controller::swimming_surface,
    &c_animation_controller::swimming_underwater,
    &c_animation_controller::carried,
    &c_animation_controller::carrying_mask,
    &c_animation_controller::idle_emote_crossed_arms,
    &c_animation_controller::idle_emote_crossed_arms_anx1,
    &c_animation_controller::idle_emote_crossed_arms_anx2,
    &c_animation_controller::idle_emote_anx_scratch_head,
    &c_animation_controller::idle_emote_anx_arm,
};

// A time advanced by a step, modulo 65536 (unsigned arithmetic: no overflow for any step).
std::uint16_t advanced(std::uint16_t time, std::int32_t step)
{
    // Wraps both ways: 65500 plus 300 gives 264, and 100 minus 300 gives 65336, which is how clips
    // loop and run backwards.
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(time) + static_cast<std::uint32_t>(step));
}

std::int32_t clip_of(const animation_slot* slot)
{
    // init() leaves clips at 0 or above, so -1 for a null slot matches none of them.
    return slot != nullptr ? slot->clip : -1;
}

} // namespace

c_animation_controller::c_animation_controller() : blend(0.0f, 15.0f, e_blend_mode_linear, e_blend_kind_power)
{
}

void c_animation_controller::init(const c_skinned_mesh_instance& mesh, float run_factor)
{
    // Nothing may point into the old slots once they go.
    current = nullptr;
    target = nullptr;
    action = nullptr;
    overlay = nullptr;
    for (const slot_member member : declaration_order)
        this->*member = nullptr;
    slots.delete_all();

    for (const animation_slot_plan& plan : animation_slot_plans())
    {
        auto slot = vx_make_owned<animation_slot>();
        // With a run factor of 1.4, ground_run goes from 18 to 25.2; the other rates are used as
        // they stand.
        slot->rate = plan.member == &c_animation_controller::ground_run ? plan.rate * run_factor : plan.rate;
        slot->name = vx_string(plan.name);
        // The raw pointer has to be taken before the move below empties the owning one. It stays
        // valid as the array grows, because the array holds pointers and the slots themselves
        // don't move.
        this->*plan.member = slot.get();
        slots.push_back(std::move(slot));
    }
    for (vx_owned_ptr<animation_slot>& slot : slots)
    {
        const std::int32_t found = mesh.find_clip(slot->name.view());
        // A clip the mesh lacks falls back to clip 0, so a slot can always be played.
        slot->clip = found >= 0 ? found : 0;
    }
    emote_salute->next = salute_idle;
    // The salute adds 550 per update and first exceeds 34000 on the 62nd, at 34100. It then hands
    // over to salute_idle.
    emote_salute->end_time = 34000;
    // At 1500 per update the dance wraps on its 44th update at the latest, and then goes on in the
    // looping slot.
    dance_loop_action->next = dance_loop_looping;

    // Must be set before the selection below, as locomotion_choice() returns null until then.
    is_initialised = true;
    select_locomotion();
}

animation_slot* c_animation_controller::locomotion_choice() const
{
    if (!is_initialised)
        return nullptr;
    // A mode or ground speed level without a case gives null, which select_locomotion() takes over
    // as an empty target.
    switch (locomotion_mode)
    {
    case 0:
        return seated_idle;
    case 1:
        return seated_idle_driver;
    case 2:
        return falling;
    case 3:
        return falling_jump;
    case mode_ground:
        if (is_crouching)
            return speed_level == 0 ? crouch_idle : crouch_move;
        switch (speed_level)
        {
        case 0:
            return ground_idle;
        case 1:
            return ground_walk;
        case 2:
            return ground_jog;
        case 3:
            return ground_run;
        default:
            return nullptr;
        }
    case mode_ladder:
        return ladder_move;
    case mode_swimming:
        // Being underwater is tested first and overrides the speed level. On the surface, levels 0
        // and 1 both idle.
        if (is_underwater)
            return swimming_underwater;
        return speed_level >= 2 ? swimming_surface : swimming_idle;
    case 7:
        return carried;
    case 8:
        return dance_loop_looping;
    case 9:
        return seated_standing;
    case 10:
        return seated_lying;
    case 11:
        return seated_hanging;
    case 12:
        return sitting_driver_wheel;
    case 13:
        return seated_standing_handle;
    default:
        return nullptr;
    }
}

void c_animation_controller::restart_blend()
{
    // All the fields are reset together, so a fade interrupted halfway begins again from 0 and
    // doesn't carry its old step along.
    blend.value = 0.0f;
    blend.step = 0.0f;
    blend.start = 0.0f;
    blend.target = 1.0f;
    blend.change = 1.0f;
}

void c_animation_controller::select_locomotion()
{
    animation_slot* const choice = locomotion_choice();
    // The time is reset even if the choice is already the target, so calling this without a change
    // restarts the clip but not the fade.
    if (choice != nullptr)
        choice->time = 0;
    if (choice != target)
    {
        target = choice;
        restart_blend();
    }
}

void c_animation_controller::update(const vx_vec3& velocity)
{
    const animation_slot* playing = action != nullptr ? action : current;
    const std::int32_t playing_clip = playing != nullptr ? playing->clip : 0;
    // A jump fades over a duration of 1 instead of 15. The test compares clips rather than slots,
    // and it is repeated on each update because the playing clip may have changed.
    blend.duration = is_initialised && playing_clip == clip_of(jump) ? 1.0f : 15.0f;
    blend.update();
    // Until the blend reads exactly 1, current stays on the old clip and the new one is found in
    // target alone.
    if (blend.get() == 1.0f)
        current = target;

    if (action != nullptr)
    {
        const std::uint16_t old_time = action->time;
        action->time = advanced(old_time, checked_int32(action->rate * 100.0f));
        // A time smaller than before means that the step went past 65535: 65000 plus 600 becomes
        // 64.
        const bool wrapped = action->time < old_time;
        const bool ended = action->time > action->end_time || (action->next != nullptr && wrapped);
        if (wrapped || ended)
        {
            if (action->next != nullptr)
            {
                // Setting both makes the follow-up clip take over at once, without a fade.
                current = action->next;
                target = action->next;
            }
            action = nullptr;
        }
        // Locomotion time stands still while an action plays, including on the update that ends
        // it.
        return;
    }
    if (current == nullptr)
        return;
    float speed_factor = 1.0f;
    if (locomotion_mode == mode_swimming && is_underwater)
    {
        // Uses the squared speed: a velocity of {1, 0, 1} gives 2 / 5 = 0.4. Speeds up to 1 stay
        // at 0.2, and from about 2.24 on the clip runs at its full rate.
        speed_factor = (velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z) / 5.0f;
        float_clamp_in_place(speed_factor, 0.2f, 1.0f);
    }
    float factor = playback_factor;
    // Keeps the clip moving: 0.05 becomes 0.1, while 0 and -0.05 become -0.1, which plays slowly
    // backwards.
    if (factor > -0.1f && factor < 0.1f)
        factor = factor > 0.0f ? 0.1f : -0.1f;
    // ground_walk at factor 1 moves 800 per update, about 82 updates a cycle. Only current
    // advances; a target still fading in keeps its time.
    current->time = advanced(current->time, checked_int32(current->rate * 100.0f * speed_factor * factor));
}

void c_animation_controller::set_action(animation_slot* slot)
{
    if (slot == nullptr)
    {
        // Null cancels the action and leaves current and target alone, so locomotion shows again
        // right away.
        action = nullptr;
        return;
    }
    const std::int32_t clip = slot->clip;
    // Jumps, landings and climbs keep the locomotion clips underneath them. Other actions put
    // ground_idle there, which is what appears when they end without a follow-up.
    if (clip != clip_of(jump) && clip != clip_of(jump_landing_idle) && clip != clip_of(jump_landing_jog) &&
        clip != clip_of(climb_onto_surface))
    {
        current = ground_idle;
        target = ground_idle;
    }
    action = slot;
    slot->time = 0;
}

void c_animation_controller::set_locomotion_mode(std::int32_t mode)
{
    // Callers may set the same mode on each tick. Without this return, the selection would reset
    // the clip's time every time and it would never get past its start.
    if (mode == locomotion_mode)
        return;
    // Has to run before the mode is overwritten, since it needs the old one. Going from mode 3 to
    // the ground starts a landing as an action, while the selection below prepares the ground clip
    // beneath it.
    if (mode == mode_ground && locomotion_mode == 3)
        set_action(speed_level != 0 ? jump_landing_jog : jump_landing_idle);
    locomotion_mode = mode;
    select_locomotion();
}

void c_animation_controller::set_speed_level(std::int32_t level)
{
    if (level == speed_level)
        return;
    speed_level = level;
    select_locomotion();
}

void c_animation_controller::set_crouching(bool flag)
{
    if (flag == is_crouching)
        return;
    is_crouching = flag;
    select_locomotion();
}

void c_animation_controller::set_underwater(bool flag)
{
    if (flag == is_underwater)
        return;
    is_underwater = flag;
    select_locomotion();
}

void c_animation_controller::set_carrying(bool flag)
{
    // The overlay is kept apart from action, current and target, so carrying neither restarts a
    // clip nor interrupts a fade.
    overlay = flag ? carrying_mask : nullptr;
}

std::int32_t c_animation_controller::current_animation() const
{
    if (action != nullptr)
        return action->clip;
    return current != nullptr ? current->clip : 0;
}

std::int32_t c_animation_controller::target_animation() const
{
    if (action != nullptr)
        return action->clip;
    // With no target this falls back to the current clip and then to 0, whereas target_time()
    // returns 0 as soon as the target is null.
    if (target != nullptr)
        return target->clip;
    return current != nullptr ? current->clip : 0;
}

std::uint16_t c_animation_controller::ladder_phase() const
{
    // One cycle covers 0.5 of ladder position: 0.6 leaves 0.1, which becomes about 13107. fmod
    // keeps the sign, so -0.1 gives about -13107, and the unsigned casts wrap it to 52429, so the
    // cycle runs on smoothly below zero.
    const float cycle = std::fmod(ladder_position, 0.5f);
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(checked_int32(cycle * 2.0f * 65535.0f)));
}

std::uint16_t c_animation_controller::current_time() const
{
    if (!is_initialised)
        return 0;
    // On a ladder the time follows the position instead of the clock, and this comes before the
    // action, so an action's own time isn't reported there.
    if (locomotion_mode == mode_ladder)
        return ladder_phase();
    if (action != nullptr)
        return action->time;
    return current != nullptr ? current->time : 0;
}

std::uint16_t c_animation_controller::target_time() const
{
    if (!is_initialised)
        return 0;
    if (locomotion_mode == mode_ladder)
        return ladder_phase();
    if (action != nullptr)
        return action->time;
    return target != nullptr ? target->time : 0;
}

void c_animation_controller::collect_idle_animations(vx_ring_array<animation_slot*>& list) const
{
    // Cleared before the early return, so a character that isn't standing still on the ground gets
    // an empty list and not the last one. An idle_set other than 0 or 1 also leaves it empty.
    list.clear_keeping_storage();
    if (!is_initialised || speed_level != 0 || locomotion_mode != mode_ground)
        return;
    if (idle_set == 0)
    {
        for (animation_slot* slot : {emote_wave, idle_emote_anx_scratch_head, idle_emote_crossed_arms})
            list.push_back(slot);
    }
    else if (idle_set == 1)
    {
        for (animation_slot* slot : {idle_emote_anx_scratch_head, idle_emote_anx_arm,
                                     idle_emote_crossed_arms_anx1, idle_emote_crossed_arms_anx2})
            list.push_back(slot);
    }
}

animation_slot* c_animation_controller::named_slot(std::uint32_t index) const
{
    // The index follows declaration_order, not the creation order of the table: 0 is emote_crash
    // and 11 is ground_idle. Reordering that array changes what a stored index means; an index
    // past its end gives null.
    return index < declaration_order.size() ? this->*declaration_order[index] : nullptr;
}
