/*
 * Binds sound records and their nested layers to an archive, for reading and writing alike. A list
 * goes through one bounded helper, which calls the entry's serialise member; that forwards to the
 * free function holding the keys, and for a sound this leads back into the helper for its layers.
 * Lists are capped, and what falls past the cap is counted rather than kept.
 */
#include "effects_audio/records/sfx_data.h"

#include <cmath>

namespace
{

// The replacement applies to reading alone; when writing, the record's value is left as it is.
void float_or_default(vx_archive& archive, vx_xml_node* element, const char* name, float& value,
                      float default_value)
{
    archive.serialise_float(element, name, value, default_value);
    if (!archive.is_writing() && !std::isfinite(value))
        value = default_value;
}

// XML reading appends at most `limit` entries in all and counts the elements past it; every
// other direction and mode is the archive's list.
template <typename T>
void serialise_bounded_list(vx_archive& archive, vx_xml_node* parent, const char* list_name,
                            const char* entry_name, vx_ring_array<T>& list, std::uint32_t limit,
                            std::uint32_t& skipped)
{
    if (archive.is_writing() || archive.is_binary())
    {
        // The archive handles the whole list first and the surplus then comes off the end: 18
        // entries against a limit of 16 lose the last two and add 2 to `skipped`.
        archive.serialise_list(parent, list_name, entry_name, list);
        while (list.size() > limit)
        {
            list.pop_back();
            ++skipped;
        }
        return;
    }
    const vx_xml_node* list_element = vx_xml_document::first_child(parent, list_name);
    for (vx_xml_node* element = vx_xml_document::first_child(list_element, entry_name); element != nullptr;
         element = vx_xml_document::next_sibling(element, entry_name))
    {
        // Entries already in the list count towards the limit: with 10 present, 10 more elements
        // and a limit of 16, 6 are appended and 4 skipped. The loop continues rather than breaks
        // so that the rest are counted.
        if (list.size() >= limit)
        {
            ++skipped;
            continue;
        }
        // The entry is added with its defaults and filled in place.
        list.emplace_back().serialise(archive, element);
    }
}

} // namespace

void sfx_layer_serialise(sfx_layer& record, vx_archive& archive, vx_xml_node* element)
{
    archive.serialise_string(element, "sfx_filename_start", record.filename_start, "");
    archive.serialise_string(element, "sfx_filename_loop", record.filename_loop, "");
    archive.serialise_string(element, "sfx_filename_end", record.filename_end, "");
    float_or_default(archive, element, "sfx_gain", record.gain, 1.0f);
    float_or_default(archive, element, "sfx_loop_start_time", record.loop_start_time, 0.75f);
    float_or_default(archive, element, "sfx_loop_blend_duration", record.loop_blend_duration, 10.0f);
    float_or_default(archive, element, "sfx_volume_fade_speed", record.volume_fade_speed, 1.0f);
    float_or_default(archive, element, "sfx_pitch_fade_speed", record.pitch_fade_speed, 1.0f);
}

void sfx_data_serialise(sfx_data& record, vx_archive& archive, vx_xml_node* element)
{
    archive.serialise_string(element, "sfx_name", record.name, "");
    float_or_default(archive, element, "sfx_range_inner", record.range_inner, 1.0f);
    float_or_default(archive, element, "sfx_range_outer", record.range_outer, 10.0f);
    float_or_default(archive, element, "sfx_priority", record.priority, 0.5f);
    archive.serialise_bool(element, "sfx_is_underwater_affected", record.is_underwater_affected, true);
    // The counter is added to and not reset here, so a second read into the same record carries on
    // from the old count.
    serialise_sfx_layers(archive, element, record.layers, record.skipped_layers);
}

void serialise_sfx_layers(vx_archive& archive, vx_xml_node* parent, vx_ring_array<sfx_layer>& layers,
                          std::uint32_t& skipped)
{
    serialise_bounded_list(archive, parent, "sfx_layers", "sfx_layer", layers, sfx_layer_max_count, skipped);
}

void serialise_sfx_datas(vx_archive& archive, vx_xml_node* parent, vx_ring_array<sfx_data>& list,
                         std::uint32_t& skipped)
{
    serialise_bounded_list(archive, parent, "sfx_datas", "sfx_data", list, sfx_data_max_count, skipped);
}

// The bounded list helper calls serialise on its entries, so each entry type needs this member.
void sfx_layer::serialise(vx_archive& archive, vx_xml_node* element)
{
    sfx_layer_serialise(*this, archive, element);
}

void sfx_data::serialise(vx_archive& archive, vx_xml_node* element)
{
    sfx_data_serialise(*this, archive, element);
}
