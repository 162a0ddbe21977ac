#pragma once
// The vehicle state: the changing part of a loaded vehicle (its transform, the contents of its
// networks and machine islands, per body the compartments, local transform and physics state, and
// every component's run-time values), read into the vehicle it was written for, by position.
// Context flag bit 1 selects the transforms and physics, bit 2 the networks, islands and
// compartments; the components pick their values by the same flags.
//
// XML: the child "vehicle_state" of the given node, with elements named by kind and index. The
// writer adds attribute "layout" (the digest of the vehicle's component definitions); a reader
// whose digest differs applies the transforms and physics but no island, compartment or component
// value. Elements naming an index the vehicle lacks are skipped. A file without "layout" reads as
// it always did. With the run-time state a burning body's element also holds its fire maps
// ("outer_compartment_fires", "compartment_fires"); a body element without them leaves the body's
// fires as they are, so older files read as before. The binary form carries no fires.
//
// Binary: the items carry no names or counts, so the bytes start with a layout header that must
// match the reader's vehicle before anything is applied: tag and version; the counts of the seven
// network and island lists and of the bodies; per body its compartment count, component count and
// a has-physics byte; the digest; the byte length of what follows. A header unlike the vehicle's,
// a length other than the bytes left, or a read that does not end on the last byte applies
// nothing (a read that went wrong midway is undone) and returns false with a log line naming the
// vehicle id and the first differing item.

#include "engine/serialise/vx_archive.h"
#include "engine/serialise/vx_serialise_context.h"

#include <cstdint>

class c_vehicle_record;
class c_scene_vehicle_body;
class rate_limited_log;

// Tag and version of the binary header.
inline constexpr std::uint32_t vehicle_state_tag = 0x4D565301;

// FNV-1a (32 bits) over every component's definition file name and mirror flags, in body and
// component order.
[[nodiscard]] std::uint32_t vehicle_layout_digest(const c_vehicle_record& vehicle);

// Writes or reads the state. Reading returns false when the state does not fit the vehicle (see
// above); writing returns false when the output did not fit.
bool serialise_vehicle_state(c_vehicle_record& vehicle, const vx_serialise_context& context,
                             vx_archive& archive, vx_xml_node* node, rate_limited_log* log = nullptr);

// One body's state (XML: the content of its "b_%u" element; binary: its run of bytes). With
// `components` false (XML whose layout differs) only the transforms and physics are read. Items
// the fire reader drops go to `log` once per body.
void serialise_body_state(c_scene_vehicle_body& body, const vx_serialise_context& context,
                          vx_archive& archive, vx_xml_node* node, bool components = true,
                          rate_limited_log* log = nullptr);
