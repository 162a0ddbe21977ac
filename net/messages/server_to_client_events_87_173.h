#pragma once
// Server-to-client event kinds with type ids 87 to 173, each with its fields in wire order and the
// defaults it reads short with.

#include "net/messages/c_server_to_client_event.h"

#include <cstdint>

// In type id order.
using server_to_client_events_87_173 = message_kind_list<>;
