// Fuzz target: outside bytes read as a server configuration file, as game data of a save (XML and
// binary) and as a character look snapshot. Every read must end cleanly and leave records that
// write again.

#include "engine/serialise/formats/c_character_visual_data.h"
#include "engine/serialise/formats/server_data.h"
#include "settings/c_game_data.h"
#include "settings/c_server_config.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> input(data, size);

    vx_xml_document reading(false);
    if (reading.parse_text({reinterpret_cast<const char*>(data), size}))
    {
        (void)server_config_value_error(reading);
        c_server_config config;
        serialise_server_data(reading, reading.root(), config);
        config.clamp_values();
        vx_xml_document writing(true);
        serialise_server_data(writing, writing.root(), config);
        (void)writing.print();
    }

    for (const e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        vx_archive archive(mode, false);
        if (!archive.load_input(input))
        {
            continue;
        }
        c_game_data game_data;
        archive.serialise_child(archive.root(), "game_data", game_data);
        vx_archive out(mode, true);
        out.serialise_child(out.root(), "game_data", game_data);
    }

    vx_array<std::uint8_t> bytes(static_cast<std::uint32_t>(size));
    std::copy(data, data + size, bytes.data());
    c_character_visual_data look;
    character_outfit_from_bytes(look, bytes);
    if (look.clothing_mesh < 0 || look.clothing_mesh >= character_clothing_mesh_count || look.hat_mesh < 0 ||
        look.hat_mesh >= character_hat_mesh_count)
    {
        __builtin_trap();
    }
    return 0;
}
