// The fan-outs the HTTP replies and the forest-fire tracking raise, each script in list order.

#include "scripting/playlist_script_list.h"

namespace
{

// Packs the arguments of each event into one list and hands that same list to every script's
// callback. The three handlers differ only in the callback name and the arguments; the calling is
// shared here. The result of a call is discarded, so what one script returns has no bearing on
// whether the next one is called.
void fan_out_call(playlist_script_list& list, const char* name, const script_value_list& arguments)
{
    for (vx_owned_ptr<playlist_script>& script : list.scripts)
        (void)script->host.call_callback(name, arguments);
}

// Both forest-fire callbacks take their arguments from here, so scripts receive the same four
// values in the same order: the id as an integer, then x, y and z as numbers. Scripts read them by
// position.
script_value_list forest_fire_arguments(std::int32_t objective_id, const vx_vec3d& position)
{
    script_value_list arguments;
    arguments.push_back(script_value::of_integer(objective_id));
    arguments.push_back(script_value::of_number(position.x));
    arguments.push_back(script_value::of_number(position.y));
    arguments.push_back(script_value::of_number(position.z));
    return arguments;
}

} // namespace

void playlist_script_list::playlists_on_http_reply(std::int32_t port, const vx_string& request,
                                                   const vx_string& reply)
{
    script_value_list arguments;
    arguments.push_back(script_value::of_integer(port));
    arguments.push_back(script_value::of_text(request));
    arguments.push_back(script_value::of_text(reply));
    fan_out_call(*this, "httpReply", arguments);
}

void playlist_script_list::playlists_on_forest_fire_spawned(std::int32_t objective_id,
                                                            const vx_vec3d& position)
{
    fan_out_call(*this, "onForestFireSpawned", forest_fire_arguments(objective_id, position));
}

void playlist_script_list::playlists_on_forest_fire_extinguished(std::int32_t objective_id,
                                                                 const vx_vec3d& position)
{
    fan_out_call(*this, "onForestFireExtinguished", forest_fire_arguments(objective_id, position));
}
