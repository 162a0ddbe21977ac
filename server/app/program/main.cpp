#include "server/app/server_main.h"
#include "server/session/c_session_hooks_adapter.h"

int main(int argc, char** argv)
{
    return server_main(argc, argv,
                       [](c_server_config& config, vx_log_output& log) -> std::unique_ptr<c_session_hooks>
                       { return std::make_unique<c_session_hooks_adapter>(config, log); });
}
