#pragma once
// The two roles of this process, fixed once at start-up before any other thread runs: whether it
// is the authority (it runs the world and sends events) and whether it is a dedicated server.
// Both read false until they are set.

// Sets both roles. Only the first call counts: a later one changes nothing and gives false.
bool set_network_roles(bool is_authority, bool is_dedicated_server);

// True when this process is the authority.
[[nodiscard]] bool network_is_authority();
// True when this process is a dedicated server.
[[nodiscard]] bool is_dedicated_server();

// Clears both roles, so a test can set them again in the same process.
void network_roles_reset_for_tests();
