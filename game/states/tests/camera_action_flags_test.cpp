// The camera's held action flags.

#include "game/states/camera_action_flags.h"

#include <gtest/gtest.h>

namespace
{

// Gives action i the code 100 + i and the source 1. The codes are distinct, so an update can match
// one action at most.
std::array<camera_action_binding, camera_action_count> bindings()
{
    std::array<camera_action_binding, camera_action_count> table{};
    for (std::uint32_t i = 0; i < camera_action_count; ++i)
    {
        table[i] = {static_cast<std::int32_t>(100 + i), 1};
    }
    return table;
}

// Must follow the same rule as the table above, or the updates would address other actions.
std::int32_t code_of(e_camera_action action)
{
    return 100 + static_cast<std::int32_t>(action);
}

// The last three arguments of an update are the code, the source and the state. Code and source
// both have to match the binding.
TEST(CameraActionFlags, PadLookIsSetAndClearedByItsOwnBinding)
{
    camera_action_flags camera;
    const auto table = bindings();
    camera_action_flags_update(camera, table, code_of(e_camera_action::pad_look_up), 1, 1);
    EXPECT_TRUE(camera.is_held(e_camera_action::pad_look_up));
    // Another source with the same code matches nothing.
    camera_action_flags_update(camera, table, code_of(e_camera_action::pad_look_up), 2, 0);
    EXPECT_TRUE(camera.is_held(e_camera_action::pad_look_up));
    camera_action_flags_update(camera, table, code_of(e_camera_action::pad_look_up), 1, 0);
    EXPECT_FALSE(camera.is_held(e_camera_action::pad_look_up));
}

// The first press is dropped and not remembered: photo_fast becomes held through a new press after
// the mode is switched on.
TEST(CameraActionFlags, MovementActionsNeedAMovementMode)
{
    camera_action_flags camera;
    const auto table = bindings();
    camera_action_flags_update(camera, table, code_of(e_camera_action::photo_fast), 1, 1);
    EXPECT_FALSE(camera.is_held(e_camera_action::photo_fast));
    camera.is_photo_move = true;
    camera_action_flags_update(camera, table, code_of(e_camera_action::photo_fast), 1, 1);
    EXPECT_TRUE(camera.is_held(e_camera_action::photo_fast));
    // Any state other than 1 releases.
    camera_action_flags_update(camera, table, code_of(e_camera_action::photo_fast), 1, 2);
    EXPECT_FALSE(camera.is_held(e_camera_action::photo_fast));
}

} // namespace
