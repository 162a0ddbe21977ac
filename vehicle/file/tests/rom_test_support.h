#pragma once
// Shared by the tests that read the game's own files below the checkout's "rom/": a log that keeps
// its text, whole-file reads, and a suite fixture holding the game's definition library.

#include "definitions/c_component_definition_library.h"
#include "definitions/testing/source_definitions.h"
#include "definitions/text_table.h"
#include "effects_audio/sound_bank/c_sound_bank.h"
#include "engine/core/vx_log_output.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace rom_test
{

class text_log final : public vx_log_output
{
public:
    void write(const char* text) override { lines += text; }
    [[nodiscard]] const char* name() const override { return "test"; }
    std::string lines;
};

inline std::string read_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The game's definitions, loaded once per suite (each suite names itself as `Suite`).
template <class Suite>
class definitions_suite : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        library = std::make_unique<c_component_definition_library>();
        load_source_definitions(*library, file_lock, bank, &log, MV_SOURCE_DIR);
    }
    static void TearDownTestSuite() { library.reset(); }

    static inline vx_fair_mutex file_lock;
    static inline c_sound_bank bank;
    static inline text_log log;
    static inline std::unique_ptr<c_component_definition_library> library;
};

} // namespace rom_test
