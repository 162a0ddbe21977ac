/*
 * Hands out one shared single-layer sound definition; being a function-local static, it stays at
 * one address for every source bound to it.
 */
#include "vehicle/components/testing/test_sound_binding.h"

#include "effects_audio/effects/sound_source.h"
#include "effects_audio/records/sfx_data.h"

const sfx_data& test_sound_one_layer()
{
    static const sfx_data data = []
    {
        sfx_data d;
        d.name = "test";
        d.layers.emplace_back();
        return d;
    }();
    return data;
}

void bind_test_sound(sound_source& source)
{
    source.bind(nullptr, &test_sound_one_layer());
}
