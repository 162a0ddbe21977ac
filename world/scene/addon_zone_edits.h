#pragma once
// A count of edits to add-on zone records that a copy of the zone list cannot see by its size:
// tags set (addon_zone_record::set_tags) and records read from a save. Lookups kept beside the
// world's zone list (scripting/operations/addon_zone_index.h) rebuild when it moves.

#include <cstdint>

[[nodiscard]] std::uint64_t addon_zone_edit_count();
// Call after changing a zone's name or tags in place by any other way than set_tags.
void addon_zone_note_edit();
