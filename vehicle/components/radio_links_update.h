#pragma once
// radio_links_update: once a tick, every listening endpoint takes the signals of the strongest
// source on its channel; pure transmitters clear their own outputs.

#include "engine/core/vx_ring_array.h"
#include "vehicle/components/link_endpoint.h"

// A listener has the receiver flag or is not transmitting; a source has the transmitter flag or
// is transmitting.
[[nodiscard]] bool link_endpoint_is_listener(const link_endpoint& endpoint);
[[nodiscard]] bool link_endpoint_is_source(const link_endpoint& endpoint);
// The strength at which `listener` hears `source`: 1 - d / (r x (1 - 0.75 w)), r the two ranges
// times both powers, w the share of the path below sea level. Not above 0 means no link. A range
// that is not finite reads 0 and powers are held to 0..1; a reach r not above 0 gives 0.
[[nodiscard]] float link_endpoint_strength(const link_endpoint& listener, const link_endpoint& source);
// Pairs the endpoints in list order. Null entries are skipped.
void radio_links_update(const vx_ring_array<link_endpoint*>& endpoints);
