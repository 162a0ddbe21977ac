#pragma once
// collect_vehicles: the scene collector's row of ropes and vehicles (world and vehicles flags):
// the ropes with their anchors, then every shown and ready vehicle body: its transforms, its
// water exclusion volumes (not with the camera under water), its hull chunks with glass and
// emissive meshes (or the merged mesh), its damage chunks, wakes and bubbles, its component draw
// requests within 750 m, its light and composite components at any distance and its spray strips.
//
// Written back unless the view is frozen: the bodies' and vehicles' previous transforms, the
// composite lamps' previous transforms. Light components are moved to their body every frame.

#include "render/collector/mesh_batch_submission.h"
#include "render/collector/render_collect_context.h"

#include <cstdint>
#include <span>

class c_scene_vehicle;
class c_scene_vehicle_body;
class c_scene_vehicle_component_composite;
class c_scene_vehicle_component_light;
struct rope_record;

// A water exclusion volume of a body: its mesh and box in body metres.
struct render_water_volume
{
    enum class e_kind : std::uint8_t
    {
        // The body's own stencil volume.
        stencil,
        // A compartment's volume; stencil only when its flag is set and its linked record has geometry.
        compartment,
        // A water-level volume, filled to lerp(low, high, fill) when the fill is above 0.01.
        water_level,
    };
    e_kind kind = e_kind::stencil;
    const c_resource_handle* mesh = nullptr;
    vx_aabbd box;
    bool stencil_only = false;
    float low_height = 0.0f;
    float high_height = 0.0f;
    float fill = 0.0f;
};

// What the body drawing gives the vehicle row. The defaults are the stand-ins used until the
// client draws bodies and components of its own: no merged mesh, no volume meshes, no component
// requests and no link lines.
class render_body_drawing
{
public:
    render_body_drawing() = default;
    virtual ~render_body_drawing() = default;
    render_body_drawing(const render_body_drawing&) = delete;
    render_body_drawing& operator=(const render_body_drawing&) = delete;

    // The body's hull merged into one mesh, or null.
    [[nodiscard]] virtual const c_resource_handle* merged_mesh(const c_scene_vehicle_body& body) const;
    [[nodiscard]] virtual std::span<const render_water_volume>
    water_volumes(const c_scene_vehicle_body& body) const;
    // Every drawable component adds its requests to the arrays; `near` asks for near-only detail.
    virtual void draw_components(c_scene_vehicle_body& body, render_batch_arrays& arrays,
                                 const vx_mat4d& transform, const vx_mat4d& transform_prev, bool near,
                                 render_rgba8 colour) const;
    // One draw item per link network holding a line geometry (render_link_draw_item).
    virtual void add_link_draw_items(const c_scene_vehicle& vehicle, render_batch_arrays& arrays,
                                     const vx_mat4d& transform, const vx_mat4d& transform_prev) const;
};
// The client's drawing: components and track links through the body drawing.
[[nodiscard]] const render_body_drawing& render_body_drawing_client();

// The whole row with the client's drawing.
void collect_vehicles(render_collect_context& ctx);
void collect_vehicles(render_collect_context& ctx, const render_body_drawing& drawing);

// ---- the row's parts
void collect_ropes(render_collect_context& ctx);
// The rope as an animated-vertex mesh: identity now, shifted by (previous - current anchor) before.
void collect_rope(render_collect_context& ctx, const rope_record& rope);
void collect_vehicle(render_collect_context& ctx, c_scene_vehicle& vehicle,
                     const render_body_drawing& drawing);
// One body; `links_pending` is cleared by the first body within component reach, which adds the
// vehicle's link lines.
void collect_vehicle_body(render_collect_context& ctx, c_scene_vehicle& vehicle, c_scene_vehicle_body& body,
                          const render_body_drawing& drawing, bool& links_pending);
// The four arrays into the queue: omni lights, monitors, lasers, draw items by layer. Infrared
// lights and lasers need night vision; an item of a layer outside 0-3 or without geometry is
// skipped.
void submit_batch_arrays(render_collect_context& ctx, const render_batch_arrays& arrays);

// A link network's line: layer 3, index range 0 and 0, force colour, the identity now and the
// shift by (P's position - T's position) before, bounds T's position +- 16 m.
[[nodiscard]] c_render_mesh_item render_link_draw_item(const c_resource_handle* geometry,
                                                       const vx_mat4d& transform,
                                                       const vx_mat4d& transform_prev);
// The client's link lines: one render_link_draw_item for each of the vehicle's rope networks
// whose line geometry is present, in list order.
void render_vehicle_link_draw_items(const c_scene_vehicle& vehicle, render_batch_arrays& arrays,
                                    const vx_mat4d& transform, const vx_mat4d& transform_prev);
