#pragma once
// script_api_state: what the Lua server API keeps beside the script operations for the length of
// a session: the tutorial flag, the caller of the spawn or move under way, the last script save
// and the settings requests owed. The API functions read and write it; the operations read the
// caller.

#include "world/script_operators/script_operator_types.h"

#include <cstdint>
#include <string_view>

struct script_api_state
{
    // The tutorial flag; read and written by the API's tutorial functions only.
    std::uint8_t is_tutorial = 0;
    // The add-on whose script calls a vehicle spawn or move (its path) and the API function it
    // called, named when the placement is refused; empty outside such a call.
    std::string_view calling_addon;
    std::string_view calling_function;

    // The world's last save asked for by a script (server.save), and the last console line about a
    // refused one; read and written by server.save only.
    std::uint64_t script_save_ms = 0;
    bool script_saved = false;
    std::uint64_t script_save_refusal_line_ms = 0;
    bool script_save_refusal_written = false;

    // setGameSetting's requests to the server's own queue (24 and 70), owed until the end of the
    // script phase, when one of each goes with the settings as they are then; the queue is the
    // one the last call named. Read and written by the API's settings functions only.
    script_request_queue* settings_requests = nullptr;
    bool settings_sync_owed = false;
    bool islands_purchase_owed = false;
};
