#pragma once
// Placing the script popups of the simulation state for a frame: a popup anchored in the world
// follows its object or vehicle and is projected with the view (behind the camera it sticks to the
// screen's edge; at or beyond its maximum distance it hides); a screen popup keeps its place,
// corrected for the aspect ratio.

#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "game/states/running/world_popup.h"

class c_scene;
class vx_camera;

// The popup's world position: its local position moved by its vehicle's transform (a vehicle
// found wins), else by its object's record (found by binary search of the id-sorted records);
// unchanged when neither is found or the scene is null.
[[nodiscard]] vx_vec3d world_popup_anchor(const world_popup& popup, const c_scene* scene);
// Sets `visible` and `screen` of one popup.
void place_world_popup(world_popup& popup, const c_scene* scene, const vx_camera& view, float aspect);
