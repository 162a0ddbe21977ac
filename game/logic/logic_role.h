#pragma once
// Which process runs the logic: the authority (host or dedicated server) or a client.

struct logic_role
{
    // Host or dedicated server.
    bool is_authority = true;
    bool is_dedicated_server = true;
};
