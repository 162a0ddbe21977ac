#pragma once
// The game's own definitions and texts read from the source tree, as tests, benchmarks and fuzz
// targets load them.

#include "definitions/c_component_definition_library.h"
#include "definitions/definition_folder.h"
#include "definitions/text_table.h"
#include "effects_audio/sound_bank/c_sound_bank.h"

#include <string>

inline void load_source_definitions(c_component_definition_library& library, vx_fair_mutex& file_lock,
                                    c_sound_bank& bank, vx_log_output* log, const std::string& source_dir)
{
    const std::string rom = source_dir + "/" + definition_folder_path;
    // The definition texts come from the library's own reading of the files.
    text_table_fill_builtin();
    library.load_all(file_lock, nullptr, {}, bank, log, vx_string(rom.c_str()));
    vx_ring_array<definition_text> texts;
    if (library.take_file_texts(texts))
    {
        text_table_set_definition_texts(std::move(texts));
    }
}

// The game's definitions, loaded once on first use and only read afterwards (fuzz targets).
inline c_component_definition_library& shared_source_definitions(const std::string& source_dir)
{
    static c_component_definition_library library;
    static bool loaded = false;
    if (!loaded)
    {
        loaded = true;
        vx_fair_mutex file_lock;
        c_sound_bank bank;
        load_source_definitions(library, file_lock, bank, nullptr, source_dir);
    }
    return library;
}
