#pragma once
// c_scene_object_logic_audio: an audio logic node of a tile ("audio_logic_nodes").

#include "effects_audio/effects/switched_loop_sound.h"
#include "effects_audio/sound_bank/c_sound_bank.h"
#include "world/objects/tile/c_scene_object_keyed.h"

class c_scene_object_logic_audio final : public c_scene_object_keyed<c_scene_object_logic_audio>
{
public:
    c_scene_object_logic_audio* as_logic_audio() override { return this; }

    // Builds an object from its item element (reading) and reads the element into it.
    static vx_owned_ptr<c_scene_object_logic_audio> construct_from_tile_xml(vx_xml_document& document,
                                                                            vx_xml_node* node)
    {
        auto object = vx_make_owned<c_scene_object_logic_audio>();
        object->sync_tile_xml(document, node);
        return object;
    }

    static std::span<const tile_key<c_scene_object_logic_audio>> tile_keys();

    vx_string start_filename;
    vx_string loop_filename;
    vx_string end_filename;
    float range_inner = 0.0f;
    float range_outer = 0.0f;
    float audio_gain = 0.0f;
    bool audio_underwater_affected = false;
    std::uint32_t play_duration = 0;

    // Not in the file: ticks left to play; 0 when the object is removed.
    std::uint32_t play_ticks = 0;
    // Not in the file: the sound of the three parts, played at the object's position.
    switched_loop_sound sound;

    // The sound's three names from the sound bank (found or added; the files are never opened
    // here), its ranges, gain, pitch and second level of 1, the binding and the underwater flag.
    void load_sounds(c_sound_bank* bank, void* audio_binding)
    {
        sound.configure(bank,
                        {start_filename, loop_filename, end_filename, range_inner, range_outer, audio_gain,
                         audio_underwater_affected},
                        audio_binding);
    }

    // Plays for play_duration ticks; a trigger while playing does not extend it.
    void trigger() override
    {
        if (play_ticks == 0)
        {
            play_ticks = play_duration;
        }
    }
    void set_logic_state(std::uint8_t) override { trigger(); }
    // Counts down, then drives the sound: on while ticks are left.
    void update(vx_physics_scene& physics) override
    {
        c_scene_object::update(physics);
        if (play_ticks != 0)
        {
            --play_ticks;
        }
        sound.update(play_ticks != 0, get_position(), audio_gain, 1.0f, 1.0f, 1.0f, 0.75f, 10.0f);
    }

    // State record: play ticks (u32).
    void sync_state(vx_physics_scene&, vx_binary_stream& stream) override
    {
        stream.serialise_value(play_ticks);
    }
};
