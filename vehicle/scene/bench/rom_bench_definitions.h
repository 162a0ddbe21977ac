#pragma once
// The game's own component library, read once from "rom/", and a log that drops every line: for
// the benchmarks that load vehicles of the game's blocks.

#include "definitions/c_component_definition_library.h"
#include "definitions/text_table.h"
#include "effects_audio/sound_bank/c_sound_bank.h"
#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_log_output.h"

#include <memory>
#include <string>

class rom_bench_quiet_log final : public vx_log_output
{
public:
    void write(const char*) override {}
    [[nodiscard]] const char* name() const override { return "bench"; }
};

inline c_component_definition_library& rom_bench_definitions()
{
    static vx_fair_mutex lock;
    static c_sound_bank bank;
    static rom_bench_quiet_log log;
    static std::unique_ptr<c_component_definition_library> library = []
    {
        auto made = std::make_unique<c_component_definition_library>();
        const std::string rom = std::string(MV_SOURCE_DIR) + "/" + definition_folder_path;
        text_table_fill(lock, vx_string(rom.c_str()));
        made->load_all(lock, nullptr, {}, bank, &log, vx_string(rom.c_str()));
        return made;
    }();
    return *library;
}
