// The indicator's sounds: the warning speaker's named sounds, the horns and the siren's ramp.

#include "definitions/c_component_definition.h"
#include "effects_audio/records/sfx_data.h"
#include "engine/core/random.h"
#include "vehicle/components/c_named_part_context.h"
#include "vehicle/components/c_scene_vehicle_component_indicator.h"
#include "vehicle/components/c_vehicle_tick_context.h"

#include <algorithm>

// Builds the list once, on the first call; later calls return the same object, so the reference
// stays good until the program ends. Each entry pairs a lookup key with the text shown for it, and
// the two need not match: "bullhorn" shows as "Bullhorn 1" and "klaxon2" as "Klaxon Large".
const std::vector<indicator_sound_name>& indicator_sound_names()
{
    static const std::vector<indicator_sound_name> names = {
        {"warning1", "Warning 1"},
        {"warning2", "Warning 2"},
        {"warning3", "Warning 3"},
        {"beep1", "Beep 1"},
        {"beep2", "Beep 2"},
        {"seatbelt", "Seatbelt"},
        {"airhorn", "Airhorn"},
        {"bullhorn", "Bullhorn 1"},
        {"bullhorn2", "Bullhorn 2"},
        {"hilo", "HiLo"},
        {"shrieker", "Shrieker"},
        {"mechsiren", "Mech Siren"},
        {"wail", "Wail"},
        {"wailgrowler", "Wail Growler"},
        {"yelp", "Yelp"},
        {"yelpgrowler", "Yelp Growler"},
        {"bellship", "Ship Bell"},
        {"belltrain1", "Train Bell"},
        {"belltrain2", "Train Bell 2"},
        {"horn1", "Horn 1"},
        {"horn2", "Horn 2"},
        {"horn3", "Horn 3"},
        {"klaxon1", "Klaxon Small"},
        {"klaxon2", "Klaxon Large"},
    };
    return names;
}

// Without a definition the bind receives null in place of sound data. The sound is bound against
// whatever audio_context holds at that moment, so the context has to be stored first.
void c_scene_vehicle_component_indicator::bind_sound(const vx_string& name)
{
    sound.bind(audio_context, definition != nullptr ? definition->find_sfx_data(name) : nullptr);
}

void c_scene_vehicle_component_indicator::bind_named_parts(c_named_part_context& context)
{
    // Stored before the switch because bind_sound reads it.
    audio_context = context.audio_device;
    switch (static_cast<e_indicator_type>(sub_type()))
    {
    case e_indicator_type::horn:
    case e_indicator_type::horn_passive:
    case e_indicator_type::siren:
        // Both horns and the siren use the same key; what sets them apart is how step_sound drives
        // the bound sound.
        bind_sound(vx_string(std::string_view("horn")));
        break;
    case e_indicator_type::warning_sound:
        bind_sound(audio_data);
        break;
    default:
        break;
    }
}

void c_scene_vehicle_component_indicator::bind_sounds(c_audio_setup& /*audio*/)
{
    load_sounds();
}

void c_scene_vehicle_component_indicator::load_sounds()
{
    // The preview path only decides whether to bind; the sound itself is looked up again by
    // audio_data.
    if (sub_type() == static_cast<std::int32_t>(e_indicator_type::warning_sound) &&
        !preview_sound_path.view().empty())
        bind_sound(audio_data);
}

void c_scene_vehicle_component_indicator::unbind_named_parts()
{
    audio_context = nullptr;
    sound.unbind();
}

// Takes the first layer's loop file, or its start file when there is no loop. An unknown name or
// an entry without layers leaves the earlier path as it was.
void c_scene_vehicle_component_indicator::indicator_sound_selected()
{
    const sfx_data* entry = definition != nullptr ? definition->find_sfx_data(audio_data) : nullptr;
    if (entry == nullptr || entry->layers.size() == 0)
        return;
    const sfx_layer& first = entry->layers.at(0);
    preview_sound_path = first.filename_loop.view().empty() ? first.filename_start : first.filename_loop;
}

void c_scene_vehicle_component_indicator::step_sound(const c_vehicle_tick_context& context,
                                                     const vx_vec3d& position, float supply)
{
    // Damage 4 still sounds; from 5 on every case below stops playing.
    const bool sounding = damage < 5;
    switch (static_cast<e_indicator_type>(sub_type()))
    {
    case e_indicator_type::siren:
    {
        // The ramp also runs down by siren_step per call once the input goes off, so the siren
        // keeps playing until the intensity reaches 0.
        siren_intensity += value_bool ? siren_step : -siren_step;
        siren_intensity = std::clamp(siren_intensity, 0.0f, 1.0f);
        // Pitch runs from half to full with the ramp: at pitch 1 an intensity of 0 gives 0.5, 0.5
        // gives 0.75 and 1 gives 1.
        const float half = pitch * 0.5f;
        sound.set_playing(siren_intensity > 0.0f && sounding, position);
        sound.set_levels(siren_intensity * supply, siren_intensity * half + half, 0.0f);
        break;
    }
    case e_indicator_type::horn:
    case e_indicator_type::horn_passive:
        sound.set_playing(value_bool && sounding, position);
        sound.set_levels(supply, 1.0f, 0.0f);
        break;
    case e_indicator_type::warning_sound:
    {
        // Every layer can be drawn; one layer (or none) always plays the first.
        const std::uint32_t layers = sound.layer_count();
        // Drawn again on each call; with 3 layers the result is 0, 1 or 2. The test for two or
        // more also keeps the modulo from dividing by zero.
        sound_layer = layers >= 2 ? random_lcg_next(variant_seed) % layers : 0;
        sound.set_playing(value_bool && sounding, position);
        sound.volume = supply * volume;
        sound.pitch = pitch;
        sound.select_loop_variant(sound_layer);
        break;
    }
    default:
        // Other indicator types leave here, so no source point is added for them.
        return;
    }
    add_sound_source_point(context, sound, false);
}
