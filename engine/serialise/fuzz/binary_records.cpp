// Fuzz target: the binary records that travel inside messages, events and snapshots, read in turn
// from one input: an inventory slot, a character's attachment set, a set-map-label entry, a list
// of map-data labels and a list of bone entries. Any input must read without crashing, reading
// out of bounds or letting a count size memory beyond the input; what was read must write out
// again and read back the same.

#include "cmake/fuzz_require.h"
#include "engine/serialise/formats/c_character_attach_state.h"
#include "engine/serialise/formats/c_inventory_slot.h"
#include "engine/serialise/formats/map_label_record.h"
#include "engine/serialise/formats/skinned_mesh_data_entry.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

namespace
{

struct binary_records
{
    c_inventory_slot slot;
    c_character_attach_state attachments;
    map_label_record label;
    vx_ring_array<map_label_record> map_labels;
    vx_ring_array<skinned_mesh_data_entry> bones;

    void serialise(vx_archive& archive)
    {
        vx_binary_stream& stream = *archive.get_stream();
        slot.serialise(archive, nullptr);
        serialise_character_attachments(attachments, archive, nullptr);
        map_label_record_serialise(stream, label);
        stream.serialise_list(map_labels,
                              [&](map_label_record& entry) { map_data_label_serialise(stream, entry); });
        stream.serialise_list(bones, [&](skinned_mesh_data_entry& entry)
                              { skinned_mesh_data_entry_serialise(stream, entry); });
    }
};

bool same_label(const map_label_record& a, const map_label_record& b, bool with_second)
{
    return std::memcmp(&a.position, &b.position, sizeof(a.position)) == 0 && a.text == b.text &&
           a.first_value == b.first_value && (!with_second || a.second_value == b.second_value);
}

bool same_bone(const skinned_mesh_data_entry& a, const skinned_mesh_data_entry& b)
{
    return a.name == b.name && std::memcmp(&a.rotation, &b.rotation, sizeof(a.rotation)) == 0 &&
           std::memcmp(&a.translation, &b.translation, sizeof(a.translation)) == 0 && a.value == b.value &&
           a.values.size() == b.values.size() &&
           (a.values.size() == 0 ||
            std::memcmp(a.values.data(), b.values.data(), a.values.size() * sizeof(std::uint32_t)) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    binary_records records;
    {
        vx_archive reader(e_archive_mode::binary, false);
        fuzz_require(reader.load_input(std::span<const std::uint8_t>(data, size)));
        records.serialise(reader);
    }
    // Every label takes at least 26 bytes and every bone 58; only the entry being read when
    // the input ran out may be incomplete.
    fuzz_require(records.map_labels.size() <= size / 26 + 1);
    fuzz_require(records.bones.size() <= size / 58 + 1);
    std::size_t values = 0;
    for (const skinned_mesh_data_entry& bone : records.bones)
    {
        values += bone.values.size();
    }
    fuzz_require(values <= size / 4);

    vx_array<std::uint8_t> output;
    {
        vx_archive writer(e_archive_mode::binary, true);
        records.serialise(writer);
        fuzz_require(writer.copy_output(output));
    }
    binary_records back;
    {
        vx_archive reader(e_archive_mode::binary, false);
        fuzz_require(reader.load_input(output));
        back.serialise(reader);
        fuzz_require(!reader.overrun());
        fuzz_require(reader.get_stream()->bytes_left() == 0);
    }
    // NaN charges compare unequal; compare the slot by its bytes.
    fuzz_require(std::memcmp(&back.slot.item, &records.slot.item, 4) == 0 &&
                 back.slot.uses == records.slot.uses && back.slot.color == records.slot.color &&
                 back.slot.is_active == records.slot.is_active &&
                 back.slot.vehicle_inventory_id == records.slot.vehicle_inventory_id &&
                 back.slot.is_surpressed == records.slot.is_surpressed &&
                 std::memcmp(&back.slot.oxygen, &records.slot.oxygen, 4) == 0);
    fuzz_require(back.attachments == records.attachments);
    fuzz_require(same_label(back.label, records.label, true));
    fuzz_require(back.map_labels.size() == records.map_labels.size());
    for (std::uint32_t i = 0; i < back.map_labels.size(); ++i)
    {
        fuzz_require(same_label(back.map_labels.at(i), records.map_labels.at(i), false));
    }
    fuzz_require(back.bones.size() == records.bones.size());
    for (std::uint32_t i = 0; i < back.bones.size(); ++i)
    {
        fuzz_require(same_bone(back.bones.at(i), records.bones.at(i)));
    }
    return 0;
}
