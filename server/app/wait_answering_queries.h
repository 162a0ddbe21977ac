#pragma once
// The sleep of an idle server's main loop: the server browser's queries are answered as they
// arrive instead of at the next iteration, so an empty server's ping stays what it was.

#include "server/app/c_server_loop.h"

#include <cstdint>

class game_server_registration;

// Waits `ms` of `clock`, running the registration's callbacks whenever a query arrives, at most
// `budget` times (the rest is slept, so a flood costs what it costs a ticking server). Without a
// query port it sleeps.
void wait_answering_queries(game_server_registration& registration, c_server_loop_clock& clock,
                            std::uint32_t ms, std::uint32_t budget);
