/*
 * Runs a monitor block: it sizes the picture from the block's voxel extent, turns presses into
 * pixel touches, and draws power and hums while switched on. bind_ports finds the nodes and the
 * picture size, and has to run before presses are mapped or the composite is written, since both
 * use that size. press and release_press only change two stored touches; simulate_tick later
 * copies them to the composite output. The render targets follow the same size, with one of them
 * enlarged by the quality level.
 */
#include "vehicle/components/c_scene_vehicle_component_monitor.h"

#include "definitions/c_component_definition.h"
#include "engine/core/random.h"
#include "engine/core/rate_limited_log.h"
#include "engine/core/vx_log_output.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "vehicle/components/c_named_part_context.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/c_vehicle_tick_lists.h"
#include "vehicle/components/component_error_icon.h"
#include "vehicle/components/component_slot_forms.h"

#include <algorithm>
#include <cmath>

namespace
{
// A press past the two held touches: dropped, and said at most a few times an interval.
void log_dropped_touch()
{
    (void)console_rate_limited_log().write("monitor_touches",
                                           "monitor: a third touch dropped, two are held at most");
}
} // namespace

monitor_resolution_info monitor_resolution(const c_component_definition* definition)
{
    monitor_resolution_info info;
    // Each refusal returns the default info, and callers must cope with it; point_to_pixel does so
    // by testing the half sizes.
    if (definition == nullptr)
        return info;
    // Widened to 64 bits before subtracting, so extreme bounds cannot overflow. Both ends are
    // inclusive, hence the 1: from -1 to 1 is 3 voxels, or 96 pixels.
    const std::int64_t across =
        static_cast<std::int64_t>(definition->voxel_max.x) - definition->voxel_min.x + 1;
    const std::int64_t up = static_cast<std::int64_t>(definition->voxel_max.z) - definition->voxel_min.z + 1;
    const std::int64_t width = across * 32;
    const std::int64_t height = up * 32;
    constexpr std::int64_t limit = c_scene_vehicle_component_monitor::max_pixels;
    // Checked before narrowing to 32 bits, so a reversed or oversized extent never becomes a
    // wrapped pixel count.
    if (width <= 0 || height <= 0 || width > limit || height > limit)
        return info;
    info.width_px = static_cast<std::uint32_t>(width);
    info.height_px = static_cast<std::uint32_t>(height);
    const float border = std::isfinite(definition->monitor_border) ? definition->monitor_border : 0.0f;
    // Half the glass in metres, at a quarter metre per voxel: 3 voxels give 0.375 less the border.
    // A border wider than that leaves a value of zero or less, which turns all touches away.
    info.half_w = static_cast<float>(across) * 0.5f * 0.25f - border;
    info.half_h = static_cast<float>(up) * 0.5f * 0.25f - border;
    return info;
}

c_scene_vehicle_component_monitor::c_scene_vehicle_component_monitor()
{
    keeps_record_keys = false;
}

c_scene_vehicle_component_monitor::~c_scene_vehicle_component_monitor()
{
    hum.destroy();
}

e_vehicle_component_type c_scene_vehicle_component_monitor::get_type() const
{
    return e_vehicle_component_type::monitor;
}

void c_scene_vehicle_component_monitor::bind_ports()
{
    const auto find = [this](e_logic_node_mode mode, e_logic_node_type type)
    { return definition != nullptr ? definition->find_logic_node_by_index(0, mode, type) : nullptr; };
    // Without a definition each lookup gives null, so the ports stay unbound instead of the call
    // failing.
    electric.node = find(e_logic_node_mode::input, e_logic_node_type::electric);
    video_input.node = find(e_logic_node_mode::input, e_logic_node_type::video);
    composite_output.node = find(e_logic_node_mode::output, e_logic_node_type::composite);
    active_input.node = find(e_logic_node_mode::input, e_logic_node_type::on_off);
    m_size = monitor_resolution(definition);
    width_px = m_size.width_px;
    height_px = m_size.height_px;
    // Mixing in the position gives monitors in different places their own phase, repeatable for
    // the same starting seed. The casts make negative coordinates wrap in a defined way. The seed
    // is changed in place, so binding again gives another phase.
    m_random_seed ^= static_cast<std::uint32_t>(voxel_position.x) * 73856093u ^
                     static_cast<std::uint32_t>(voxel_position.y) * 19349663u ^
                     static_cast<std::uint32_t>(voxel_position.z) * 83492791u;
    // The mask leaves 0 to 32767, so the phase runs from 0 to 1 with both ends included.
    random_phase = static_cast<float>(random_lcg_next(m_random_seed) & 0x7FFFu) / 32767.0f;
}

void c_scene_vehicle_component_monitor::register_ports()
{
    // Cleared first so that registering twice does not list a port twice. The lists hold pointers
    // to this object's own members and are valid only while it stays where it is.
    slot_lists.clear();
    electric.owner = this;
    electric.is_source = false;
    slot_lists.electric.push_back(&electric);
    slot_lists.logic.push_back(&video_input);
    slot_lists.logic.push_back(&composite_output);
    slot_lists.logic.push_back(&active_input);
}

void c_scene_vehicle_component_monitor::register_in_vehicle(c_vehicle_tick_lists& lists)
{
    lists.add_simulate(this);
}

void c_scene_vehicle_component_monitor::reset_runtime()
{
    // The next tick sets this again from the input; held touches are left as they are.
    is_on = false;
}

void c_scene_vehicle_component_monitor::serialise(std::uint32_t flags, vx_archive& archive,
                                                  vx_xml_node* element)
{
    c_scene_vehicle_component_extended_base::serialise(flags, archive, element);
    if ((flags & 4u) == 0)
        return;
    const vx_serialise_context context(nullptr, nullptr, flags);
    serialise_child_electric_slot(archive, element, "electric", electric);
    serialise_child_composite_or_video_slot(archive, context, element, "video", video_input);
    serialise_child_composite_or_video_slot(archive, context, element, "composite", composite_output);
    serialise_child_logic_slot(archive, context, element, "active", active_input);
}

void c_scene_vehicle_component_monitor::on_connection_changed(const vx_vec3i& node_position,
                                                              std::int32_t node_type, std::int32_t flags)
{
    component_count_electric_link(*this, electric, node_position, node_type, flags);
    component_mark_logic_links(*this, {&video_input, &active_input}, node_position, node_type, flags);
}

// The composite output is not tested, since a monitor nobody reads touches from is still complete.
// error_lines has to cover the same three ports, or an error would show without its reason.
bool c_scene_vehicle_component_monitor::has_error() const
{
    return component_port_unwired(electric) || component_port_unwired(video_input) ||
           component_port_unwired(active_input);
}

vx_string c_scene_vehicle_component_monitor::error_lines() const
{
    return component_error_lines()
        .add(component_port_unwired(electric), "Electric not connected")
        .add(component_port_unwired(video_input), "Missing Video Input")
        .add(component_port_unwired(active_input), "Missing On/Off")
        .text();
}

void c_scene_vehicle_component_monitor::prepare_render_targets(std::int32_t quality_level)
{
    // Level 1 draws at the base size and level 3 at four times it; any other level, including
    // unknown ones, gets twice.
    quality_scale = quality_level == 1 ? 1u : (quality_level == 3 ? 4u : 2u);
    m_size = monitor_resolution(definition);
    width_px = m_size.width_px;
    height_px = m_size.height_px;
}

void c_scene_vehicle_component_monitor::create_render_resources(c_resource_manager_deferred& resources,
                                                                std::int32_t quality_level)
{
    prepare_render_targets(quality_level);
    constexpr std::int32_t colour_format = 5;
    constexpr std::int32_t depth_format = 1;
    // A target that exists is kept, so a new quality level reaches the scaled picture only once
    // the old target has been released.
    if (scaled_target.empty())
        resources.create_target(static_cast<std::int32_t>(scaled_width()),
                                static_cast<std::int32_t>(scaled_height()), colour_format, depth_format,
                                scaled_target);
    if (base_target.empty())
        resources.create_target(static_cast<std::int32_t>(width_px), static_cast<std::int32_t>(height_px),
                                colour_format, depth_format, base_target);
}

void c_scene_vehicle_component_monitor::release_render_resources(c_resource_manager_deferred& resources)
{
    resources.queue_destroy_object(scaled_target);
    resources.queue_destroy_object(base_target);
}

c_scene_vehicle_component_monitor::pixel
c_scene_vehicle_component_monitor::point_to_pixel(const vx_vec3& point) const
{
    pixel result;
    // The result starts out as off the picture, and every early return relies on that.
    if (definition == nullptr || !(m_size.half_w > 0.0f) || !(m_size.half_h > 0.0f))
        return result;
    // The centre comes from the first mirror variant when there is one, and from this definition
    // otherwise.
    const c_component_definition* base =
        definition->mirror_variants[0] != nullptr ? definition->mirror_variants[0] : definition;
    const vx_vec3 centre = base->constraint_pos_parent;
    // Maps the glass to 0 to 1, with the centre at 0.5. With a half width of 0.375 and 96 pixels,
    // a point 0.1875 to the right gives 0.75, which is pixel 72.
    const float u = (point.x - centre.x) / m_size.half_w * 0.5f + 0.5f;
    // Turned over because z grows upwards while pixel rows count down from the top.
    const float v = 0.5f - (point.z - centre.z) / m_size.half_h * 0.5f;
    if (!std::isfinite(u) || !std::isfinite(v))
        return result;
    const float width = static_cast<float>(width_px);
    const float height = static_cast<float>(height_px);
    // Truncation goes towards zero, so a point less than one pixel outside the left or top edge
    // still lands on pixel 0.
    const float x = std::trunc(u * width);
    const float y = std::trunc(v * height);
    if (!(x >= 0.0f && y >= 0.0f && x <= width && y <= height))
        return result;
    // The far edges belong to the last pixel: no touch reports a pixel past the picture.
    result.x = static_cast<std::int32_t>(std::min(x, width - 1.0f));
    result.y = static_cast<std::int32_t>(std::min(y, height - 1.0f));
    result.on_picture = true;
    return result;
}

bool c_scene_vehicle_component_monitor::shows_interaction_hint() const
{
    return true;
}

bool c_scene_vehicle_component_monitor::accepts_press() const
{
    return true;
}

void c_scene_vehicle_component_monitor::press(bool pressed, const vx_vec3& hit_point)
{
    const pixel at = point_to_pixel(hit_point);
    if (!at.on_picture)
        return;
    // A matching pixel is looked for first, so pressing the same spot again does not take up the
    // second touch, and a release finds the touch it belongs to.
    for (touch_point& touch : touches)
    {
        if (touch.x == at.x && touch.y == at.y)
        {
            touch.pressed = pressed;
            return;
        }
    }
    // A release on a pixel with no stored touch changes nothing; release_press is the call that
    // frees touches wherever they are.
    if (!pressed)
        return;
    // A released touch is free for reuse, and its old coordinates are overwritten only here.
    for (touch_point& touch : touches)
    {
        if (!touch.pressed)
        {
            touch = {at.x, at.y, true};
            return;
        }
    }
    log_dropped_touch();
}

void c_scene_vehicle_component_monitor::release_press()
{
    // Only the pressed state is dropped. The coordinates stay, so the composite goes on reporting
    // the last place touched.
    for (touch_point& touch : touches)
        touch.pressed = false;
}

bool c_scene_vehicle_component_monitor::get_press_state() const
{
    return touches[0].pressed || touches[1].pressed;
}

bool c_scene_vehicle_component_monitor::has_animated_parts() const
{
    return true;
}

void c_scene_vehicle_component_monitor::bind_named_parts(c_named_part_context& context)
{
    hum.bind(context.audio_device,
             definition != nullptr ? definition->find_sfx_data(vx_string("monitor")) : nullptr);
}

void c_scene_vehicle_component_monitor::unbind_named_parts()
{
    hum.unbind();
}

// Channel order is a contract with whatever reads the output: picture size, first touch, second
// touch. Coordinates outlast a release, so readers must use the two booleans to tell whether a
// touch is held.
void c_scene_vehicle_component_monitor::write_composite()
{
    c_vehicle_logic_data_composite& value = composite_output.value;
    value.channels[0] = static_cast<float>(width_px);
    value.channels[1] = static_cast<float>(height_px);
    value.channels[2] = static_cast<float>(touches[0].x);
    value.channels[3] = static_cast<float>(touches[0].y);
    value.channels[4] = static_cast<float>(touches[1].x);
    value.channels[5] = static_cast<float>(touches[1].y);
    value.set_bool(0, touches[0].pressed);
    value.set_bool(1, touches[1].pressed);
}

void c_scene_vehicle_component_monitor::simulate_tick(c_vehicle_tick_context& context)
{
    is_on = active_input.value;
    if (is_on)
    {
        // Power use grows with the block's voxel count, and is zero without a definition. The
        // amount received is ignored: the composite follows the switch alone, while the hum also
        // needs supply.
        const float voxel_count =
            definition != nullptr ? static_cast<float>(definition->voxels.size()) : 0.0f;
        (void)electric.draw_power(context.settings, voxel_count * draw_per_voxel);
        if (composite_output.node != nullptr)
            write_composite();
    }
    else
        composite_output.value.clear();
    // Reached in both states, because a monitor that was just switched off must still tell the hum
    // to stop.
    const vx_vec3d world = tick_context_world_position(context, voxel_position);
    const bool playing = is_on && electric.supply_factor(context.settings, false) > 0.0f;
    hum.set_playing(playing, world);
    hum.position = world;
    hum.set_levels(1.0f, 1.0f, 0.0f);
    // An unbound or silent hum is not added as a source for this tick.
    if (hum.is_bound() && playing)
        add_sound_source_point(context, hum, false);
}
