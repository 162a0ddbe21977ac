// Script HTTP: the requests go to the world's script list, the replies to every script.

#include "scripting/operations/c_script_operators.h"
#include "scripting/scene_addon_holder.h"
#include "world/scene/c_scene.h"

void c_script_operators::http_get(std::int32_t port, const vx_string& request)
{
    if (scene_addon_holder* running = scene_addon_holder_of(world))
        running->scripts.playlists_http_get(port, request);
}

void c_script_operators::dispatch_http_reply(const vx_string& /*callback_name*/, const vx_string& reply,
                                             std::int32_t port, const vx_string& request)
{
    // The scripts' reply callback is always httpReply; the name the caller gives is that one.
    if (scene_addon_holder* running = scene_addon_holder_of(world))
        running->scripts.playlists_on_http_reply(port, request, reply);
}
