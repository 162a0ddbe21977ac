// marlinvale: the client program. It opens its window, joins a server (or starts a local one with
// --host) and draws.

#include "client/app/c_client_application.h"
#include "client/app/client_command_line.h"

#include <cstdio>
#include <span>

int main(int argc, char** argv)
{
    client_command_line options =
        client_command_line::parse(std::span<const char* const>(const_cast<const char* const*>(argv), argc));
    if (!options.error.empty())
    {
        std::fprintf(stderr, "%s\n", options.error.c_str());
        return 2;
    }
    if (options.help)
    {
        std::fputs(client_usage().c_str(), stdout);
        return 0;
    }
    c_client_application application(std::move(options));
    return application.run();
}
