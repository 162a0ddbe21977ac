#pragma once
// c_named_part_context: what a body hands `bind_named_parts`: the sound context of its named
// parts. A server has no audio device, so its sound sources keep their state only.

class c_named_part_context
{
public:
    // The audio device's context; null where nothing is heard.
    void* audio_device = nullptr;
};
