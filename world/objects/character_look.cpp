/*
 * Dresses a record on the first call that needs it and reuses that look afterwards, laying any
 * seasonal costume on a second copy inside the same record.
 */
#include "world/objects/character_look.h"

#include "engine/serialise/formats/c_character_visual_data.h"
#include "settings/c_game_settings.h"
#include "world/objects/c_object_record.h"

c_character_visual_data& prepare_character_look(c_object_record& record, std::uint32_t seasonal_flags)
{
    if (record.char_type == 0)
        return record.visual_data;
    if (!record.visual_data.is_generated)
    {
        record.visual_data.is_generated = true;
        // The seed's bits as they are; the generators keep their own state.
        auto state = static_cast<std::uint32_t>(record.char_color_seed);
        record.visual_data.generate_outfit(record.char_outfit, state);
        record.visual_data.generate_colors(record.char_outfit, state);
    }
    if ((seasonal_flags & seasonal_flag_halloween) != 0)
    {
        // Copied afresh on each call, so a costume starts from the plain look and not from the
        // costume of an earlier call. The returned reference lives inside the record, and a later
        // seasonal call overwrites what it shows.
        record.live_visual_data = record.visual_data;
        record.live_visual_data.apply_halloween_costume(record.id);
        return record.live_visual_data;
    }
    if ((seasonal_flags & seasonal_flag_christmas) != 0)
    {
        record.live_visual_data = record.visual_data;
        record.live_visual_data.apply_christmas_costume(record.id);
        return record.live_visual_data;
    }
    return record.visual_data;
}
