#pragma once
// c_persistent_data_graphics: the client's graphics settings as the persistent settings keep them.
// The renderer's setup reads them once: a changed switch takes a new setup to reach the materials.

#include <cstdint>

class c_persistent_data_graphics
{
public:
    struct data
    {
        enum class e_window_mode : std::uint32_t
        {
            windowed = 0,
            borderless = 1,
            fullscreen = 2,
        };

        // Bits of graphics_flags.
        static constexpr std::uint32_t flag_vsync = 1u << 1;
        static constexpr std::uint32_t flag_motion_blur = 1u << 3;
        static constexpr std::uint32_t flag_ocean_reflections = 1u << 4;
        static constexpr std::uint32_t flag_ocean_foam = 1u << 5;
        static constexpr std::uint32_t flag_bloom = 1u << 6;
        // Temporal antialiasing.
        static constexpr std::int32_t antialiasing_temporal = 2;

        std::uint32_t graphics_flags = 0;
        std::uint32_t shadow_quality = 3;
        std::uint32_t shadow_resolution = 3;
        std::uint32_t ssao_quality = 3;
        std::uint32_t light_volume_quality = 2;
        std::uint32_t tree_quality = 2;
        std::uint32_t monitor_quality = 2;
        std::uint32_t view_distance = 8000;
        std::uint32_t camera_shake = 100;
        std::int32_t antialiasing_mode = 1;
        std::uint32_t resolution_width = 1280;
        std::uint32_t resolution_height = 720;
        e_window_mode window_mode = e_window_mode::borderless;
        std::uint32_t accessibility_palette_preset = 0;
        std::uint32_t blood_effect_level = 0;
        std::uint32_t particle_effect_level = 0;
    };
};
