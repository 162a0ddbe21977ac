#pragma once
// simulation_frame_collect: the game view's collection. At the end of a logic tick, on the tick
// thread and while no tick runs, the scene is collected into the frame record's queue from the
// logic's view: its camera, its surroundings (under water, sheltered), night vision and the
// explosive placement. The render thread only reads the queue once the record is handed over.

#include "engine/core/math/vx_mat_types.h"
#include "render/collector/render_collect_context.h"

#include <cstdint>

class c_game_logic;
class c_game_render_assets;
class c_scene;
class c_simulation_frame_queue;

// The game view's far distance: it sizes the ocean patch grid.
inline constexpr float simulation_view_far_distance = 8000.0f;

// The view flags of the game view: the world and the vehicles, with night vision when it is on.
[[nodiscard]] std::uint32_t simulation_view_flags(const c_game_logic& logic);
// The collector's inputs for the logic's view; the placement points into `placement`.
[[nodiscard]] render_collect_inputs simulation_collect_inputs(const c_game_logic& logic,
                                                              const c_game_render_assets* assets,
                                                              render_placement_preview& placement);
// Fills the lists' queue (reset first) from the scene as the logic sees it. The tick's render
// uploads (the ocean texture and patch vertices, the particle builders') go to `uploads`, the
// tick's own deferred manager that the frame record carries to the render; null: none.
void simulation_frame_collect(c_simulation_frame_queue& lists, c_scene& scene, const c_game_logic& logic,
                              const c_game_render_assets* assets, c_resource_manager_deferred* uploads);
