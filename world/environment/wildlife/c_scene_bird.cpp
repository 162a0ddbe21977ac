/*
 * Moves one bird through a cycle of resting, taking off, flying and landing. update() runs the
 * step of the current behaviour and then advances the clip clock, so a step that switches
 * behaviour changes the clip in the same tick, while the new behaviour's own step first runs in
 * the next one. Steps that change course set the heading before set_behaviour, which turns the
 * body to it. A perch's occupied flag is shared with the other birds and the manager: it is raised
 * when the perch is chosen in flight and lowered by leave_perch. setup() comes first, as it makes
 * the slots the clips play from.
 */
#include "world/environment/wildlife/c_scene_bird.h"

#include "engine/core/math/vx_vec.h"
#include "world/characters/skinned/c_skinned_mesh_instance.h"
#include "world/objects/tile/c_scene_object_perch.h"
#include "world/tiles/c_simulating_tile.h"

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string_view>

namespace
{

struct slot_row
{
    const char* name;
    float rate;
};

// Rows are matched to slots by index, so their order must follow the bird_animation_slot
// constants. A rate adds rate * 100 to a 16-bit clock each tick: 24 adds 2400, so taking_off wraps
// on its 28th tick, while 4 adds 400 and needs 164.
constexpr std::array<slot_row, bird_animation_slot::count> slot_rows{{
    {"sitting_idle", 4.0f},
    {"preening_idle", 4.0f},
    {"taking_off", 24.0f},
    {"flapping", 30.0f},
    {"gliding", 4.0f},
    {"landing", 12.0f},
}};

// Pitch of the take-off and the landing approach.
constexpr float climb_pitch = 0.3f;
// The bird lands once its height is within this of the perch's.
constexpr double perch_arrival = 0.01;

float unit(std::uint32_t draw)
{
    // Both ends can occur: a draw of 0 gives 0 and 32767 gives exactly 1.
    return static_cast<float>(draw) / 32767.0f;
}

bool finite(const vx_vec3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool same_name(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        // Folds ASCII letters by hand, so the result does not depend on the process locale.
        const char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        const char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
        if (x != y)
            return false;
    }
    return true;
}

// The sea height under the position; 0 without a sea, and the given height when the sample is not
// a finite number.
double sea_height(const bird_world& world, const vx_vec3d& at, double otherwise)
{
    if (world.sea == nullptr)
        return 0.0;
    const double height = world.sea->surface_at(at).wave_height;
    return std::isfinite(height) ? height : otherwise;
}

// The point 500 m off the nearest multiple of 1000 m on one axis, away from the bird's side.
double open_water_target(double q)
{
    // For q = 1200 the nearest multiple is 1000 and the remainder 200, giving 1500; for q = 1700
    // they are 2000 and 700, giving 1500 again. fmod keeps the sign of q, hence the fabs.
    const double nearest = 1000.0 * std::floor(q / 1000.0 + 0.5);
    return std::fabs(std::fmod(q, 1000.0)) > 500.0 ? nearest - 500.0 : nearest + 500.0;
}

} // namespace

std::uint32_t bird_rand()
{
    // RAND_MAX differs between platforms; the mask keeps draws within the 15 bits that unit()
    // divides by.
    return static_cast<std::uint32_t>(std::rand()) & 0x7fffu;
}

float bird_render_scale(std::int32_t kind)
{
    return kind == 4 ? 0.5f : 1.0f;
}

void c_scene_bird::setup(std::int32_t kind_, c_skinned_mesh_instance* mesh_)
{
    kind = kind_;
    mesh = mesh_;
    for (std::size_t i = 0; i < slots.size(); ++i)
    {
        slots[i] = vx_make_owned<bird_animation_slot>();
        slots[i]->rate = slot_rows[i].rate;
        slots[i]->name = vx_string(slot_rows[i].name);
    }
    play(bird_animation_slot::sitting_idle);
    set_behaviour(resting);
    // The random yaw has to follow set_behaviour, whose resting case turns the bird to its heading
    // and would overwrite it. The heading itself is left alone.
    const float yaw = 2.0f * std::numbers::pi_v<float> * unit(random()) - std::numbers::pi_v<float>;
    vx_mat3 r;
    r.set_column(0, {std::cos(yaw), 0.0f, -std::sin(yaw)});
    r.set_column(1, {0.0f, 1.0f, 0.0f});
    r.set_column(2, {std::sin(yaw), 0.0f, std::cos(yaw)});
    transform.set_rotation(r);
}

void c_scene_bird::play(std::int32_t slot)
{
    // Rewinds the clip that had been fading out, not the one playing now, which keeps its time
    // because the new blend starts from it. With previous 2, current 3 and a play of 4, slot 2
    // goes back to 0 and slot 3 becomes the one blended from. When both indices are equal, the
    // rewind would hit the clip still on screen, so it is skipped.
    if (previous_animation != animation && previous_animation >= 0 &&
        previous_animation < bird_animation_slot::count && slots[previous_animation])
        slots[previous_animation]->time = 0;
    previous_animation = animation;
    animation = slot;
    anim_blend.step = 0.0f;
    anim_blend.start = 0.0f;
    anim_blend.value = 0.0f;
    anim_blend.target = 1.0f;
    anim_blend.change = 1.0f;
}

void c_scene_bird::turn_to_heading(float pitch)
{
    // heading.y holds world z. A heading of (0, -1) gives angle 0 and no rotation, so the model
    // faces -Z.
    const float a = vx_vec2_signed_angle(heading, {0.0f, -1.0f});
    vx_mat3 yaw;
    yaw.set_column(0, {std::cos(a), 0.0f, -std::sin(a)});
    yaw.set_column(1, {0.0f, 1.0f, 0.0f});
    yaw.set_column(2, {std::sin(a), 0.0f, std::cos(a)});
    if (pitch != 0.0f)
    {
        vx_mat3 tilt;
        tilt.set_column(0, {1.0f, 0.0f, 0.0f});
        tilt.set_column(1, {0.0f, std::cos(pitch), std::sin(pitch)});
        tilt.set_column(2, {0.0f, -std::sin(pitch), std::cos(pitch)});
        // The tilt is applied in the bird's own axes before the yaw. Positive pitch lifts the -Z
        // nose, so take-off passes +0.3 and landing -0.3, about 17 degrees each way.
        yaw = vx_mat3_multiply(yaw, tilt);
    }
    // A heading that is not finite gives no angle: the bird keeps its turn.
    if (std::isfinite(a))
        transform.set_rotation(yaw);
}

void c_scene_bird::leave_perch()
{
    // The flag must be cleared while the pointer is still known; a perch left marked would be
    // passed over by choose_landing and by the manager's spawning.
    if (perch != nullptr)
        perch->occupied = false;
    perch = nullptr;
}

void c_scene_bird::set_behaviour(std::int32_t state)
{
    behaviour = state;
    switch (state)
    {
    case resting:
        turn_to_heading();
        play(bird_animation_slot::sitting_idle);
        // Gives 300..1199 ticks until the bird preens; the flying case below draws 200..599 until
        // the next decision in the air.
        timer = static_cast<std::int32_t>(random() % 900u + 300u);
        break;
    case taking_off:
        turn_to_heading(climb_pitch);
        play(bird_animation_slot::taking_off);
        leave_perch();
        break;
    case flying:
        play(bird_animation_slot::gliding);
        timer = static_cast<std::int32_t>(random() % 400u + 200u);
        break;
    case landing:
        turn_to_heading(-climb_pitch);
        play(bird_animation_slot::flapping);
        break;
    default:
        break;
    }
}

void c_scene_bird::move_to(const vx_vec3d& at)
{
    // A step that would leave the numbers keeps the bird where it was.
    if (finite(at))
        transform.set_translation(at);
}

void c_scene_bird::resolve_animations()
{
    // Tried again each tick until the mesh has clips, so a bird may be set up before its mesh is
    // ready.
    if (animations_resolved || mesh == nullptr || mesh->animations().size() == 0)
        return;
    const auto& clips = mesh->animations();
    for (const vx_owned_ptr<bird_animation_slot>& slot : slots)
    {
        if (!slot)
            continue;
        // The search stops at the first clip whose name matches. A slot with no match falls back
        // to clip 0, which keeps its index valid for this mesh.
        for (std::uint32_t i = 0; i < clips.size() && slot->animation_index < 0; ++i)
        {
            if (same_name(clips.begin()[i].name.view(), slot->name.view()))
                slot->animation_index = static_cast<std::int32_t>(i);
        }
        if (slot->animation_index < 0)
            slot->animation_index = 0;
    }
    animations_resolved = true;
}

void c_scene_bird::update(const bird_world& world)
{
    anim_blend.update();
    resolve_animations();
    switch (behaviour)
    {
    case taking_off:
        step_taking_off(world);
        break;
    case flying:
        step_flying(world);
        break;
    case landing:
        step_landing(world);
        break;
    case resting:
        step_resting(world);
        break;
    default:
        break;
    }
    advance_animation();
}

void c_scene_bird::step_taking_off(const bird_world&)
{
    const vx_vec3d p = position();
    move_to({p.x + 0.07 * heading.x, p.y + 0.14, p.z + 0.07 * heading.y});
    // Cruise height is an absolute height, not a climb above the perch: from 10 to 300 at 0.14 a
    // tick takes 2072 ticks.
    if (position().y > static_cast<double>(cruise_height))
    {
        behaviour = flying;
        timer = static_cast<std::int32_t>(random() % 400u + 200u);
        play(bird_animation_slot::gliding);
    }
}

void c_scene_bird::step_flying(const bird_world& world)
{
    if (timer > 0)
    {
        --timer;
    }
    else
    {
        timer = static_cast<std::int32_t>(random() % 400u + 200u);
        // Two draws split the outcomes: a quarter of the decisions look for a landing place, a
        // quarter keep straight on and half change course.
        if ((random() & 1u) != 0)
        {
            if ((random() & 1u) == 0)
                choose_landing(world);
        }
        else
        {
            // Each component shifts by up to 0.6, so a unit heading turns by at most about 58
            // degrees.
            heading.x += 1.2f * unit(random()) - 0.6f;
            heading.y += 1.2f * unit(random()) - 0.6f;
            heading.normalise();
            turn_to_heading();
        }
    }
    // Every tick that starts in flight moves on, the one that chose to land included.
    const vx_vec3d p = position();
    move_to({p.x + 0.2 * heading.x, p.y, p.z + 0.2 * heading.y});
}

void c_scene_bird::choose_landing(const bird_world& world)
{
    const vx_vec3d p = position();
    c_simulating_tile* content = world.tiles != nullptr ? world.tiles->content_at(p) : nullptr;
    std::uint32_t free_count = 0;
    if (content != nullptr)
    {
        for (const vx_owned_ptr<c_scene_object_perch>& each : content->definition.perches)
        {
            if (each && !each->occupied && finite(each->transform.translation()))
                ++free_count;
        }
    }
    if (free_count > 0)
    {
        // Picks the n-th free perch by counting down in a second pass. With three free and chosen
        // = 1, the first is skipped and the second taken. Both passes must use the same test, or
        // the count and the pick would disagree.
        std::uint32_t chosen = random() % free_count;
        for (const vx_owned_ptr<c_scene_object_perch>& each : content->definition.perches)
        {
            if (!each || each->occupied || !finite(each->transform.translation()))
                continue;
            if (chosen-- != 0)
                continue;
            // Reserved now, while the bird is still far off, so that no other bird heads for the
            // same perch.
            each->occupied = true;
            perch = each.get();
            const vx_vec3d q = each->transform.translation();
            heading = {static_cast<float>(q.x - p.x), static_cast<float>(q.z - p.z)};
            heading.normalise();
            break;
        }
    }
    else
    {
        // Sets a course but leaves perch null, which sends step_landing down its water branch.
        heading = {static_cast<float>(open_water_target(p.x) - p.x),
                   static_cast<float>(open_water_target(p.z) - p.z)};
        heading.normalise();
    }
    // Comes after the heading is set, because the landing case turns the body to it.
    set_behaviour(landing);
}

void c_scene_bird::step_landing(const bird_world& world)
{
    const vx_vec3d p = position();
    if (perch != nullptr)
    {
        const vx_vec3d q = perch->transform.translation();
        if (p.y - q.y <= perch_arrival)
        {
            play(bird_animation_slot::landing);
            set_behaviour(resting);
            return;
        }
        // The horizontal distance left along the heading; the drop closes the same share of the
        // height, at most all of it.
        const double r = std::fabs(heading.x) > 1e-6f ? (q.x - p.x) / heading.x : (q.z - p.z) / heading.y;
        // The shares make a straight glide: 290 above the perch with 700 left, the share is 0.0001
        // and the drop 0.029. On the last step, or when the distance is not a usable number, the
        // share is 1 and the bird takes the perch's height, so the next tick passes the arrival
        // test.
        const double share = std::isfinite(r) && r > 0.07 ? 0.07 / r : 1.0;
        move_to({p.x + 0.07 * heading.x, p.y + (q.y - p.y) * share, p.z + 0.07 * heading.y});
        return;
    }
    vx_vec3d next{p.x + 0.07 * heading.x, p.y - 0.14, p.z + 0.07 * heading.y};
    // Passing next.y as the fallback makes the test below false when the sample is not finite, so
    // the descent simply goes on.
    const double surface = sea_height(world, next, next.y);
    if (next.y < surface)
    {
        next.y = sea_height(world, next, next.y);
        move_to(next);
        // set_behaviour plays sitting_idle straight after, so the landing clip ends up as the one
        // blended from.
        play(bird_animation_slot::landing);
        set_behaviour(resting);
        return;
    }
    move_to(next);
}

void c_scene_bird::step_resting(const bird_world& world)
{
    vx_vec3d p = position();
    if (perch == nullptr)
    {
        // Follows the waves each tick. A resting bird whose perch was taken away by the manager
        // also ends up here, at sea height.
        p.y = sea_height(world, p, p.y);
        move_to(p);
    }
    if (world.sources == nullptr)
    {
        idle_step();
        return;
    }
    for (const wildlife_scare_source& source : world.sources->all())
    {
        if (!wildlife_scares_bird(source, p))
            continue;
        vx_vec2 away{static_cast<float>(p.x - source.position.x),
                     static_cast<float>(p.z - source.position.z)};
        away.normalise();
        // The scatter of up to 0.45 a component keeps the escape within about 40 degrees of
        // straight away from the source.
        heading = {away.x + 0.9f * unit(random()) - 0.45f, away.y + 0.9f * unit(random()) - 0.45f};
        heading.normalise();
        set_behaviour(taking_off);
        return;
    }
    idle_step();
}

void c_scene_bird::idle_step()
{
    // The timer runs down only while sitting_idle plays, so it stands still during preening;
    // advance_animation brings sitting_idle back when the preening clip wraps.
    if (animation == bird_animation_slot::sitting_idle && --timer <= 0)
    {
        play(bird_animation_slot::preening_idle);
        timer = static_cast<std::int32_t>(random() % 900u + 300u);
    }
}

void c_scene_bird::advance_animation()
{
    if (!animations_resolved || animation < 0 || animation >= bird_animation_slot::count || !slots[animation])
        return;
    bird_animation_slot& slot = *slots[animation];
    const std::uint32_t before = slot.time;
    // The clock wraps at 65536, which counts as the end of the clip: 65200 + 400 = 65600 is stored
    // as 64 and sets wrapped. Clips that loop carry on from there, while preening, taking off and
    // landing play once and hand over to the clip that suits the behaviour.
    const std::uint32_t after =
        before + static_cast<std::uint32_t>(static_cast<std::int32_t>(slot.rate * 100.0f));
    slot.time = static_cast<std::uint16_t>(after);
    const bool wrapped = after > 0xffffu;
    if (!wrapped ||
        (animation != bird_animation_slot::preening_idle && animation != bird_animation_slot::taking_off &&
         animation != bird_animation_slot::landing))
        return;
    if (behaviour == resting)
        play(bird_animation_slot::sitting_idle);
    else if (behaviour == flying)
        play(bird_animation_slot::gliding);
    else
        play(bird_animation_slot::flapping);
}
