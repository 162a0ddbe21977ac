/*
 * Runs a Lua script as one block of the logic graph. load_script only stores the key and
 * properties and marks a load as pending; evaluate does the load later, at a tick whose services
 * allow it. Every evaluation passes the video list on first, then handles a pending load, ticks
 * the host, serves HTTP and lastly reports a stop, so a failure in any of these steps can be
 * reported in the same tick.
 */
#include "vehicle/microcontroller/graph/c_microprocessor_component_lua_script.h"

#include "definitions/microcontroller_records/microcontroller_record_forms.h"
#include "engine/serialise/vx_binary_stream.h"
#include "vehicle/microcontroller/graph/c_microprocessor_script_services.h"
#include "vehicle/microcontroller/graph/microprocessor_tick_args.h"

#include <string>

c_microprocessor_component_lua_script::c_microprocessor_component_lua_script()
{
    register_input(data_input);
    register_input(video_input);
    register_output(data_output);
    register_output(video_output);
}

c_microprocessor_component_lua_script::~c_microprocessor_component_lua_script()
{
    close_script();
}

void c_microprocessor_component_lua_script::serialise(const vx_serialise_context& context,
                                                      vx_archive& archive, vx_xml_node* node)
{
    c_microprocessor_component_base::serialise(context, archive, node);
    serialise_child_node_input(archive, context, node, "in1", data_input, true);
    serialise_child_node_input(archive, context, node, "in2", video_input, true);
    serialise_child_node_output(archive, context, node, "out1", data_output);
    serialise_child_node_output(archive, context, node, "out2", video_output);
    if (context.test_flag(serialise_flag_configuration))
        archive.serialise_string(node, "script", script, "");
}

void c_microprocessor_component_lua_script::load_script(c_lua_script_property_interface* properties,
                                                        std::int32_t key)
{
    script_key = key;
    host.close();
    m_properties = properties;
    m_load_pending = true;
    m_stop_reported = false;
}

void c_microprocessor_component_lua_script::close_script()
{
    m_load_pending = false;
    host.close();
}

void c_microprocessor_component_lua_script::report_stop(const microprocessor_tick_args& args)
{
    // Without services the flag stays unset, so the line is still written by a later evaluation
    // that has them.
    if (m_stop_reported || host.status == 0 || args.script_services == nullptr)
        return;
    m_stop_reported = true;
    const vx_vec3i& at = args.component_voxel;
    args.script_services->report(
        "microcontroller_script_stop",
        "[ERROR] Microcontroller script of vehicle " + std::to_string(args.vehicle_id) + " (component at " +
            std::to_string(at.x) + "," + std::to_string(at.y) + "," + std::to_string(at.z) + ", script " +
            std::to_string(script_key) + ") stopped: " + std::string(host.last_error.view()));
}

void c_microprocessor_component_lua_script::evaluate(microprocessor_tick_args& args)
{
    c_vehicle_logic_data_video& video = video_output.value;
    // Starting from a fresh copy of the input drops the layer added last tick. An overflow flag
    // raised upstream comes along and keeps this block from adding its layer.
    video = video_input.value;
    std::uint8_t& overflow = video.flags[c_vehicle_logic_data_video::layer_overflow_flag];
    const std::uint32_t n = video.count;
    if (n >= c_vehicle_logic_data_video::layer_capacity)
    {
        overflow = 1;
    }
    else
    {
        for (std::uint32_t i = 0; i < n; ++i)
        {
            // Finding this host already in the list means the video link loops back here; without
            // the flag the list would grow every tick.
            if (video.layers[i].script == &host)
                overflow = 1;
        }
    }
    if (overflow == 0)
    {
        // Index n is within the array here, because a full list has set overflow above.
        video.layers[n] = {script_key, &host};
        video.count = n + 1;
    }

    if (m_load_pending)
    {
        c_microprocessor_script_services* services = args.script_services;
        // Null services do not hold the load back. When paused or out of budget the pending mark
        // stays, and the next evaluation tries again.
        if (services == nullptr || (!services->paused() && services->budget().may_call()))
        {
            // Cleared before the outcome is known, so a failed load is not tried again until
            // load_script is called.
            m_load_pending = false;
            // A script the wire cannot carry whole would run here and not as the players see it.
            if (script.length() > binary_string_max)
            {
                host.status = static_cast<std::int32_t>(e_microprocessor_script_status::load_failed);
                host.last_error =
                    vx_string("script longer than " + std::to_string(binary_string_max) + " bytes");
            }
            else
            {
                host.load(script, services, m_properties, &data_input.value, &data_output.value);
            }
        }
    }

    // The mark covers the tick alone; update_http runs with it lowered.
    host.io.in_tick = true;
    host.tick();
    host.io.in_tick = false;
    host.update_http(args);
    report_stop(args);
}
