#include "scripting/c_addon_script_set.h"

#include "engine/core/clock.h"

c_addon_script_set::c_addon_script_set() : time_mark(time_now_ms()) {}

void c_addon_script_set::close_all()
{
    // No script host runs yet, so there is no callback to give.
    for (vx_owned_ptr<addon_script>& script : scripts)
        script->open = false;
    scripts.destroy();
    http_requests.destroy();
    http_replies.destroy();
}
