#pragma once
// The binary snapshot of one object record, as it travels to clients (streaming, the join data,
// answers to requests): the record's own serialise routine with the full flag word, written into
// a byte array. Works for any record whose serialise routine takes the serialise context.

#include "engine/core/vx_array.h"
#include "engine/serialise/vx_archive.h"
#include "engine/serialise/vx_serialise_context.h"

#include <cstdint>

// The record in a single child element with an empty name: the body alone in binary mode; in
// XML writing an element that is removed again when it ends empty; in XML reading the first
// child with an empty name.
template <vx_context_record Record>
void serialise_child_object_record(vx_archive& archive, const vx_serialise_context& context,
                                   vx_xml_node* node, Record& record)
{
    archive.serialise_child(context, node, "", record);
}

// Replaces the array's contents with the record's binary snapshot (configuration and run-time
// state, no owners). The archive's buffer grows with the snapshot. A snapshot that does not fit
// the archive's limit is never handed on: the array is left empty and the result is false.
template <vx_context_record Record>
[[nodiscard]] bool write_binary_snapshot(Record& record, vx_array<std::uint8_t>& snapshot)
{
    vx_archive archive(e_archive_mode::binary, true);
    const vx_serialise_context context(nullptr, nullptr, serialise_flags_full);
    serialise_child_object_record(archive, context, archive.root(), record);
    if (!archive.copy_output(snapshot))
    {
        snapshot.set_count(0);
        return false;
    }
    return true;
}
