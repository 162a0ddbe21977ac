#pragma once
// c_scene_vehicle_component_monitor: the monitor component (type 43). It shows the picture of its
// video input, draws power while on, hums while powered and works as a touch screen: presses on
// the picture become up to two touch points in pixels, reported with its resolution on the
// composite output (numbers 1-6: width, height, touch 1 x, y, touch 2 x, y; on/off 1-2: the two
// pressed flags). The resolution comes from the definition alone, so every process has it.
//
// Record, after the extended base's keys, run-time only: the children "electric", "video",
// "composite" and "active". Touches are not saved.

#include "effects_audio/effects/sound_source.h"
#include "engine/platform/gpu/c_resource_object.h"
#include "vehicle/components/c_scene_vehicle_component_extended_base.h"
#include "vehicle/components/c_vehicle_electric_slot.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"

#include <array>
#include <cstdint>

class c_component_definition;

// The picture size in pixels and its half extents in metres.
struct monitor_resolution_info
{
    std::uint32_t width_px = 1;
    std::uint32_t height_px = 1;
    float half_w = 0.0f;
    float half_h = 0.0f;
};

// 32 pixels per voxel across (x) and up (z); half extents less "monitor_border". A width or
// height of 0 or above 4096 pixels (or no definition) gives 1 x 1.
[[nodiscard]] monitor_resolution_info monitor_resolution(const c_component_definition* definition);

class c_scene_vehicle_component_monitor : public c_scene_vehicle_component_extended_base
{
public:
    static constexpr std::uint32_t max_pixels = 4096;
    static constexpr float draw_per_voxel = 0.0001f;

    struct touch_point
    {
        std::int32_t x = 0;
        std::int32_t y = 0;
        bool pressed = false;
    };
    // A point of component space mapped to a pixel.
    struct pixel
    {
        std::int32_t x = 0;
        std::int32_t y = 0;
        bool on_picture = false;
    };

    c_scene_vehicle_component_monitor();
    ~c_scene_vehicle_component_monitor() override;

    [[nodiscard]] e_vehicle_component_type get_type() const override;
    static constexpr vehicle_component_type_set component_types{e_vehicle_component_type::monitor};
    // Binds the four ports, takes the resolution from the definition and draws the random phase.
    void bind_ports() override;
    void register_ports() override;
    void register_in_vehicle(c_vehicle_tick_lists& lists) override;
    void reset_runtime() override;
    void serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element) override;
    void on_connection_changed(const vx_vec3i& node_position, std::int32_t node_type,
                               std::int32_t flags) override;
    [[nodiscard]] bool has_error() const override;
    void simulate_tick(c_vehicle_tick_context& context) override;
    void bind_named_parts(c_named_part_context& context) override;
    void unbind_named_parts() override;
    // Also has_hover_text.
    [[nodiscard]] bool shows_interaction_hint() const override;
    // Also can_use_at: the press is checked against the picture in `press`.
    [[nodiscard]] bool accepts_press() const override;
    // Also set_use_state.
    void press(bool pressed, const vx_vec3& hit_point) override;
    // Also release_use: both touches released.
    void release_press() override;
    // Also is_in_use.
    [[nodiscard]] bool get_press_state() const override;
    [[nodiscard]] bool has_animated_parts() const override;

    // prepare_render_targets, then the scaled target and the base target (each only when its
    // handle is empty), colour format 5 and depth format 1.
    void create_render_resources(c_resource_manager_deferred& resources, std::int32_t quality_level) override;
    // Both targets queued for destruction.
    void release_render_resources(c_resource_manager_deferred& resources) override;
    // The quality level's scale (1 for level 1, 4 for 3, else 2) and the resolution again.
    void prepare_render_targets(std::int32_t quality_level);
    [[nodiscard]] std::uint32_t scaled_width() const { return width_px * quality_scale; }
    [[nodiscard]] std::uint32_t scaled_height() const { return height_px * quality_scale; }

    // The pixel under a point of component space; the far edges give the last pixel.
    [[nodiscard]] pixel point_to_pixel(const vx_vec3& point) const;
    // The error tooltip's lines joined by a line break; empty when nothing is wrong.
    [[nodiscard]] vx_string error_lines() const;

    // ---- ports, in registration order after the electric port
    c_vehicle_electric_slot electric;
    c_vehicle_logic_slot_input_video video_input;
    c_vehicle_logic_slot_output_composite composite_output;
    c_vehicle_logic_slot_input_bool active_input;

    // ---- own state
    std::array<touch_point, 2> touches{};
    std::uint32_t width_px = 1;
    std::uint32_t height_px = 1;
    std::uint32_t quality_scale = 1;
    // The picture at quality_scale times the resolution, and at the resolution itself; empty on
    // a process that draws nothing.
    c_resource_handle scaled_target;
    c_resource_handle base_target;
    float random_phase = 0.0f;
    bool is_on = false;
    sound_source hum;

private:
    void write_composite();
    // The component's own generator.
    std::uint32_t m_random_seed = 0x2545f491u;
    monitor_resolution_info m_size;
};

static_assert(
    component_types_nest<c_scene_vehicle_component_monitor, c_scene_vehicle_component_extended_base>);

inline c_scene_vehicle_component_monitor* c_scene_vehicle_component_base::as_monitor()
{
    return component_cast<c_scene_vehicle_component_monitor>(this);
}
