#include "effects_audio/records/sfx_data.h"

void sfx_layer_serialise(sfx_layer& record, vx_archive& archive, vx_xml_node* element)
{
    archive.serialise_string(element, "sfx_filename_start", record.filename_start, "");
    archive.serialise_string(element, "sfx_filename_loop", record.filename_loop, "");
    archive.serialise_string(element, "sfx_filename_end", record.filename_end, "");
    archive.serialise_float(element, "sfx_gain", record.gain, 1.0f);
    archive.serialise_float(element, "sfx_loop_start_time", record.loop_start_time, 0.75f);
    archive.serialise_float(element, "sfx_loop_blend_duration", record.loop_blend_duration, 10.0f);
    archive.serialise_float(element, "sfx_volume_fade_speed", record.volume_fade_speed, 1.0f);
    archive.serialise_float(element, "sfx_pitch_fade_speed", record.pitch_fade_speed, 1.0f);
}

void sfx_data_serialise(sfx_data& record, vx_archive& archive, vx_xml_node* element)
{
    archive.serialise_string(element, "sfx_name", record.name, "");
    archive.serialise_float(element, "sfx_range_inner", record.range_inner, 1.0f);
    archive.serialise_float(element, "sfx_range_outer", record.range_outer, 10.0f);
    archive.serialise_float(element, "sfx_priority", record.priority, 0.5f);
    archive.serialise_bool(element, "sfx_is_underwater_affected", record.is_underwater_affected, true);
    serialise_sfx_layers(archive, element, record.layers);
}

void serialise_sfx_layers(vx_archive& archive, vx_xml_node* parent, vx_ring_array<sfx_layer>& layers)
{
    archive.serialise_list(parent, "sfx_layers", "sfx_layer", layers);
}

void sfx_layer::serialise(vx_archive& archive, vx_xml_node* element)
{
    sfx_layer_serialise(*this, archive, element);
}

void sfx_data::serialise(vx_archive& archive, vx_xml_node* element)
{
    sfx_data_serialise(*this, archive, element);
}
