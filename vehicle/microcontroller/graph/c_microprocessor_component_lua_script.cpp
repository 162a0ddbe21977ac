#include "vehicle/microcontroller/graph/c_microprocessor_component_lua_script.h"

#include "definitions/microcontroller_records/microcontroller_record_forms.h"
#include "vehicle/microcontroller/graph/c_microprocessor_script_services.h"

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
}

void c_microprocessor_component_lua_script::close_script()
{
    m_load_pending = false;
    host.close();
}

void c_microprocessor_component_lua_script::evaluate(microprocessor_tick_args& args)
{
    c_vehicle_logic_data_video& video = video_output.value;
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
            if (video.layers[i].script == &host)
                overflow = 1;
        }
    }
    if (overflow == 0)
    {
        video.layers[n] = {script_key, &host};
        video.count = n + 1;
    }

    if (m_load_pending)
    {
        c_microprocessor_script_services* services = args.script_services;
        if (services == nullptr || services->budget().may_call())
        {
            m_load_pending = false;
            host.load(script, services, m_properties, &data_input.value, &data_output.value);
        }
    }

    host.io.in_tick = true;
    host.tick();
    host.io.in_tick = false;
    host.update_http(args);
}
