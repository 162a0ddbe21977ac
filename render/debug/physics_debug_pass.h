#pragma once
// The physics debug view of a render pass in one call: a vx_physics_debug_renderer over the scene
// attached to its world with the pass debug mode, the scene drawn with depth comparison
// less-or-equal (static objects or the others), depth comparison less again, and the renderer
// detached. Nothing is drawn while a step is posted.

#include "render/debug/physics_debug_line.h"

#include <vector>

class vx_camera;
class vx_physics_scene;
class vx_platform_api;

// Ranges of the simulation view and of the editor view.
inline constexpr float physics_debug_range_simulation = 300.0f;
inline constexpr float physics_debug_range_editor = 1000.0f;

// With `finished_step_readable` the caller holds the ticks and waited for the posted step's run:
// the world at rest is drawn although that step is not yet ended.
void physics_debug_pass(vx_platform_api& platform, const vx_camera& camera, vx_physics_scene& scene,
                        float range, bool static_objects, bool finished_step_readable = false);

// The same pass in two halves, so a caller holding the ticks lets them go before drawing: the
// lines are gathered (replacing the list's contents) while the world is readable, then drawn.
void physics_debug_collect(const vx_camera& camera, vx_physics_scene& scene, float range, bool static_objects,
                           bool finished_step_readable, std::vector<physics_debug_line>& lines);
void physics_debug_draw(vx_platform_api& platform, const vx_camera& camera,
                        const std::vector<physics_debug_line>& lines);
