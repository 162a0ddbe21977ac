#pragma once
// c_addon_script_set: the running add-on scripts with their HTTP request lists ("scripts").

#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"

#include <cstdint>

struct addon_script
{
    vx_string name;
    bool open = true;
};

struct script_http_request
{
    std::uint16_t port = 0;
    vx_string request;
};

class c_addon_script_set
{
public:
    // Takes its time mark from the millisecond clock.
    c_addon_script_set();

    // Gives every script its "onDestroy" callback and closes it; the list is emptied.
    void close_all();

    vx_ring_array<vx_owned_ptr<addon_script>> scripts;
    vx_ring_array<script_http_request> http_requests;
    vx_ring_array<script_http_request> http_replies;
    std::uint32_t time_mark = 0;
};
