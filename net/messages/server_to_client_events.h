#pragma once
// Every server-to-client event kind.

#include "net/messages/server_to_client_events_1_86.h"
#include "net/messages/server_to_client_events_87_173.h"

// All kinds, in type id order.
using server_to_client_events = decltype(server_to_client_events_1_86{} + server_to_client_events_87_173{});
