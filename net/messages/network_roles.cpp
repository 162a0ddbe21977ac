/*
 * Holds the process's two role flags in atomics, with a third flag that admits one setter: the
 * compare-exchange flips it from false to true, so until a reset later calls return before either
 * role is stored.
 */
#include "net/messages/network_roles.h"

#include <atomic>

namespace
{

std::atomic<bool> g_roles_set{false};
std::atomic<bool> g_is_authority{false};
std::atomic<bool> g_is_dedicated_server{false};

} // namespace

bool set_network_roles(bool is_authority, bool is_dedicated_server)
{
    bool expected = false;
    if (!g_roles_set.compare_exchange_strong(expected, true))
    {
        return false;
    }
    g_is_authority.store(is_authority);
    g_is_dedicated_server.store(is_dedicated_server);
    return true;
}

bool network_is_authority()
{
    return g_is_authority.load();
}

bool is_dedicated_server()
{
    return g_is_dedicated_server.load();
}

void network_roles_reset_for_tests()
{
    g_is_authority.store(false);
    g_is_dedicated_server.store(false);
    g_roles_set.store(false);
}
