#pragma once
// c_microprocessor_component_lua_script: the block that runs a Lua script (type 56). Each evaluation
// passes its video input through with itself added as a draw layer, calls the script's onTick with
// its composite input and output bound, then serves the script's HTTP requests.
//
// Record, after the base: "in1" (composite input), "in2" (video input), "out1" (composite output),
// "out2" (video output), then in the design pass "script" (the text; left out when empty). Nothing of
// the Lua state is saved.
//
// The script loads at the block's first evaluation after load_script: that is where the world's
// script services (memory pool, time budget, HTTP worker) reach the block. When the world has no
// script time left in that tick, it loads at the first evaluation that has some. A script longer
// than a wire string (binary_string_max) is refused at load. A script that stops (time, memory,
// load error) says so once on the console, naming its vehicle and component.

#include "vehicle/microcontroller/graph/c_microprocessor_component_base.h"
#include "vehicle/microcontroller/graph/c_microprocessor_logic_node.h"
#include "vehicle/microcontroller/graph/c_microprocessor_lua_script.h"

#include <cstdint>

class c_microprocessor_component_lua_script final : public c_microprocessor_component_base
{
public:
    static constexpr std::uint32_t type_id = 56;

    c_microprocessor_component_lua_script();
    // Closes the script (the running requests are handed over, never waited for).
    ~c_microprocessor_component_lua_script() override;

    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }
    [[nodiscard]] bool has_properties() const override { return true; }
    void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node) override;
    void load_script(c_lua_script_property_interface* properties, std::int32_t script_key) override;
    void close_script() override;
    void evaluate(microprocessor_tick_args& args) override;
    // "Edit Script" opens the editor's script editor; nothing on the server.
    void build_property_panel(c_ui_properties_builder& builder) override { (void)builder; }

    [[nodiscard]] bool load_pending() const { return m_load_pending; }

    c_microprocessor_logic_node_input_composite data_input;
    c_microprocessor_logic_node_input_video video_input;
    c_microprocessor_logic_node_output_composite data_output;
    c_microprocessor_logic_node_output_video video_output;
    vx_string script;
    c_microprocessor_lua_script host;
    std::int32_t script_key = 0;

private:
    // One console line (through the services' report) when the script stops or fails to load:
    // time, memory, a load error or a script too long for the wire; once per load.
    void report_stop(const microprocessor_tick_args& args);

    bool m_load_pending = false;
    bool m_stop_reported = false;
    c_lua_script_property_interface* m_properties = nullptr;
};
