#pragma once
// A sound definition with one plain layer, for tests whose component is not bound into a scene:
// a source bound to it runs its play-state machine and keeps the levels its owner sets.

class sound_source;
struct sfx_data;

// One layer with the record's defaults; lives for the program.
const sfx_data& test_sound_one_layer();
// Binds the source to test_sound_one_layer without an audio binding.
void bind_test_sound(sound_source& source);
