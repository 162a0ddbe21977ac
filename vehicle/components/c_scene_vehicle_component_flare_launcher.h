#pragma once
// c_scene_vehicle_component_flare_launcher: the flare launcher (type 49). It holds one flare and
// fires it once when its on/off input switches on; after the launch, once the input has been off
// for a tick, its on/off output follows the input, so launchers wired output to input fire one
// flare per press. Only the authority asks for the flare: request 84 on its own request queue,
// with the launch flag set and the hand-held flag clear.
//
// Record, after the extended base's keys:
//   configuration  "flare_type" (0; outside 0..4 reads 0), "flare_color" (0; outside 0..3 reads
//                  0), "muzzle_velocity" (75; non-finite reads 75, clamped to 10..100)
//   state          children "input_bool", "output_bool", "is_launched"

#include "engine/core/math/vx_vec_types.h"
#include "vehicle/components/c_scene_vehicle_component_extended_base.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"

#include <array>
#include <cstdint>
#include <vector>

class c_client_to_server_request_launch_flare;
struct logic_gate_panel_row;

class c_scene_vehicle_component_flare_launcher : public c_scene_vehicle_component_extended_base
{
public:
    // Its record is its own: no key of the file is kept to be written back beside it.
    c_scene_vehicle_component_flare_launcher() { keeps_record_keys = false; }
    enum class e_component_flare_type : std::int32_t
    {
        illumination = 0,
        smoke = 1,
        illumination_parachute = 2,
        smoke_parachute = 3,
        chaff = 4,
    };
    enum class e_component_flare_color : std::int32_t
    {
        white = 0,
        red = 1,
        green = 2,
        infrared = 3,
    };
    static constexpr std::int32_t flare_type_count = 5;
    static constexpr std::int32_t flare_color_count = 4;
    static constexpr std::array<const char*, flare_type_count> flare_type_texts{
        "Illumination", "Smoke", "Illumination Parachute", "Smoke Parachute", "Chaff"};
    static constexpr std::array<const char*, flare_color_count> flare_color_texts{"White", "Red", "Green",
                                                                                  "Infrared"};
    static constexpr float default_muzzle_velocity = 75.0f;
    static constexpr float min_muzzle_velocity = 10.0f;
    static constexpr float max_muzzle_velocity = 100.0f;

    void bind_ports() override;
    [[nodiscard]] bool query_definition_flag() const override { return true; }
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    static constexpr vehicle_component_type_set component_types{e_vehicle_component_type::flare_launcher};
    void on_connection_changed(const vx_vec3i& node_position, std::int32_t node_type,
                               std::int32_t flags) override;
    [[nodiscard]] bool has_error() const override;
    void serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element) override;
    void register_in_vehicle(c_vehicle_tick_lists& lists) override;
    void simulate_tick(c_vehicle_tick_context& context) override;
    void register_ports() override;
    void reset_runtime() override;
    [[nodiscard]] bool shows_interaction_hint() const override { return true; }
    [[nodiscard]] bool has_animated_parts() const override { return true; }

    // "Missing On/Off" while the error holds, else empty.
    [[nodiscard]] vx_string error_lines() const;
    // The "Type" and "Color" selectors and the "Muzzle Velocity" slider.
    [[nodiscard]] std::vector<logic_gate_panel_row> panel_rows() const;
    // The flare's colour and the request's flags for the current type and colour (position and
    // velocity left at zero).
    void fill_request(c_client_to_server_request_launch_flare& request) const;
    // The RGBA of a colour value; values outside 0..3 take white's.
    [[nodiscard]] static vx_color flare_rgba(std::int32_t color);

    // ---- fields, construction order ------------------------------------------------------------
    c_vehicle_logic_slot_input_bool input_bool;
    c_vehicle_logic_slot_output_bool output_bool;
    e_component_flare_type flare_type = e_component_flare_type::illumination;
    e_component_flare_color flare_color = e_component_flare_color::white;
    bool is_launched = false;
    float muzzle_velocity = default_muzzle_velocity;
    bool chain_armed = false;

private:
    // On the authority: the launch point and velocity, and request 84 onto the tick's queue.
    void request_flare(c_vehicle_tick_context& context) const;
};

static_assert(
    component_types_nest<c_scene_vehicle_component_flare_launcher, c_scene_vehicle_component_extended_base>);

inline c_scene_vehicle_component_flare_launcher* c_scene_vehicle_component_base::as_flare_launcher()
{
    return component_cast<c_scene_vehicle_component_flare_launcher>(this);
}
