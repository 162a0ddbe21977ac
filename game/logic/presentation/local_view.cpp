// The presentation's local view and map camera: the view the tick computes from the local
// character's eyes, seat and attachment, and the map's camera transforms.

#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"
#include "game/logic/c_logic_world.h"
#include "game/logic/presentation/logic_presentation.h"

#include "world/characters/object/c_scene_object_character.h"
#include "world/events/c_event_logic_to_game.h"

#include <limits>

namespace
{

// The view's limits in a seat and when attached (radians); seat views 3 and 4 are narrower.
constexpr float seat_yaw_limit = 2.1991148f;
constexpr float seat_pitch_limit = 1.2566371f;
constexpr float narrow_yaw_limit = 1.8849558f;
constexpr float narrow_pitch_limit = 0.62831855f;

} // namespace

// Sends the map the player's transform and a rotation about the vertical axis that matches where
// the view points.
void logic_presentation::push_map_camera_transforms(logic_to_game_queue& events)
{
    vx_vec2 forward = m_view.view_rotation.column(2).xz();
    // Looking straight up or down leaves almost no horizontal part, and normalising that would
    // divide by nearly zero.
    if (forward.length_squared() > 1e-12f)
    {
        forward.normalise();
    }
    const float angle = vx_vec2_signed_angle({0.0f, 1.0f}, forward);
    vx_mat4d player;
    // Without a local player there is nothing to place, so no event goes out for this tick.
    if (!m_world.local_player_transform(player))
    {
        return;
    }
    auto event = vx_make_owned<c_event_logic_to_game_set_map_camera_transforms>();
    event->player_transform = player;
    event->heading_rotation = vx_mat3_rotation_y(angle);
    events.push(std::move(event));
}

// Starts from the rotation the camera controller last sent, then lets a seat or an attachment
// replace it, and builds the view transform last so that it holds the final rotation.
void logic_presentation::update_local_view()
{
    c_scene_object_character* character = m_world.local_character();
    if (character == nullptr || m_state.is_photo_mode)
    {
        return;
    }
    // The eyes of this tick, after the character moved: the view, the listener and the
    // interaction rays start there.
    character->logic_state.eye_position = character->eye_position(character->eye_from_head != 0, true);
    // Taken before the rotation is replaced below, because the third-person seat view eases from
    // it.
    const vx_quat previous = vx_quat_from_mat3(m_view.view_rotation);
    m_view.view_transform.set_identity();
    m_view.view_position = character->logic_state.eye_position;
    // The largest float stands for no obstacle; only third person measures a real distance.
    m_view.third_person_distance = std::numeric_limits<float>::max();
    m_view.limits = {};

    if (character->logic_state.is_third_person)
    {
        // In a seat the ray starts from the seat's body, otherwise from the eyes.
        const vx_vec3d origin = character->seat != nullptr ? m_world.seat_body_position(*character)
                                                           : character->logic_state.eye_position;
        vx_vec3 back = m_view.view_rotation.column(2);
        back *= -1.0f;
        // The ray runs backwards from the view for a tenth more than the view distance: a distance
        // of 10 tests 11.
        m_view.third_person_distance = m_world.third_person_hit_distance(
            origin, back, 1.1f * m_view.view_distance, character->seat != nullptr);
    }
    const bool third_person = character->logic_state.is_third_person || m_view.is_cinematic_camera;
    m_view.is_third_person_view = third_person;
    if (character->seat != nullptr)
    {
        m_view.limits = {true, true, -seat_yaw_limit, seat_yaw_limit, -seat_pitch_limit, seat_pitch_limit};
        // Kind 4 narrows the yaw and the upper pitch only; the lower pitch keeps the seat's limit
        // of -1.2566371.
        if (character->logic_state.seat_view_kind == 4)
        {
            m_view.limits.yaw_min = -narrow_yaw_limit;
            m_view.limits.yaw_max = narrow_yaw_limit;
            m_view.limits.pitch_max = narrow_pitch_limit;
        }
        else if (character->logic_state.seat_view_kind == 3)
        {
            m_view.limits.yaw_min = -narrow_yaw_limit;
            m_view.limits.yaw_max = narrow_yaw_limit;
            m_view.limits.pitch_min = -narrow_pitch_limit;
            m_view.limits.pitch_max = narrow_pitch_limit;
        }
        // Third person turns 6% of the remaining way to the seat each tick, so about 54% of a turn
        // is left after ten ticks. First person takes the seat's rotation at once.
        m_view.view_rotation =
            third_person
                ? vx_quat_slerp(previous, vx_quat_from_mat3(character->logic_state.parent_rotation), 0.06f)
                      .to_mat3()
                : character->logic_state.parent_rotation;
    }
    else if (character->logic_state.is_physics_attached && !third_person)
    {
        m_view.limits = {true, false, -seat_yaw_limit, seat_yaw_limit, -seat_pitch_limit, seat_pitch_limit};
        m_view.view_rotation = character->logic_state.parent_rotation;
    }
    m_view.view_transform.set_rotation(m_view.view_rotation);
    m_view.view_transform.set_translation(m_view.view_position);
    // When the limits switch on or off, the previous transform is made equal to the new one, so
    // the two do not differ across the change.
    if (m_view.limits.is_on != m_was_limited)
    {
        m_view.previous_view_transform = m_view.view_transform;
    }
    m_was_limited = m_view.limits.is_on;
}
