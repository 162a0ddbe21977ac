/*
 * Exercises the bank alone, the name check alone, and the preloaded id table built on both. The
 * bank tests fix the order of entries, exact matching, growth and the two kinds of refusal. The
 * table tests share a fixture that preloads a new table before each test and destroys it
 * afterwards, and they compare selected ids, folder totals and ids out of range.
 */
#include "effects_audio/sound_bank/c_sound_bank.h"
#include "effects_audio/sound_bank/sound_name_check.h"
#include "effects_audio/sound_bank/sound_table.h"

#include "engine/core/vx_log_output.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace
{

class capture_log final : public vx_log_output
{
public:
    // Appends, so a test can see every line written and not just the last.
    void write(const char* text) override { lines += text; }
    [[nodiscard]] const char* name() const override { return "capture"; }
    std::string lines;
};

TEST(SoundBank, NamesAreKeptOnceInFirstSeenOrder)
{
    c_sound_bank bank;
    EXPECT_EQ(sound_bank_get_or_add(bank, "audio/engine_loop.ogg"), "audio/engine_loop.ogg");
    EXPECT_EQ(sound_bank_get_or_add(bank, "audio/horn.ogg"), "audio/horn.ogg");
    EXPECT_EQ(sound_bank_get_or_add(bank, "audio/engine_loop.ogg"), "audio/engine_loop.ogg");
    ASSERT_EQ(bank.file_names.size(), 2u);
    EXPECT_EQ(bank.file_names.at(0), "audio/engine_loop.ogg");
    EXPECT_EQ(bank.file_names.at(1), "audio/horn.ogg");
    EXPECT_EQ(bank.find("audio/horn.ogg"), 1);
    EXPECT_EQ(bank.find("audio/missing.ogg"), -1);
}

TEST(SoundBank, AMatchNeedsTheSameLengthAndBytes)
{
    sound_table table;
    sound_bank_get_or_add(table, vx_string("audio/a.ogg"));
    // A different case and a doubled slash are other names; an equal one is not added again.
    for (const char* other : {"audio/A.ogg", "audio//a.ogg", "audio/a.ogg"})
    {
        SCOPED_TRACE(other);
        EXPECT_EQ(sound_bank_get_or_add(table, vx_string(other)), other);
    }
    // The third name in the loop was already held, so only two were added to the first. The loop
    // below then adds ids 3 to 31, which makes 32 entries and fills the first capacity exactly.
    EXPECT_EQ(table.bank.file_names.size(), 3u);
    // The 33rd distinct name grows the bank from 32 to 64.
    for (std::uint32_t i = table.bank.file_names.size(); i < 32; ++i)
        sound_bank_get_or_add(table, vx_string(std::string_view("audio/n" + std::to_string(i) + ".ogg")));
    EXPECT_EQ(table.bank.file_names.capacity(), 32u);
    sound_bank_get_or_add(table, vx_string("audio/n32.ogg"));
    EXPECT_EQ(table.bank.file_names.size(), 33u);
    EXPECT_EQ(table.bank.file_names.capacity(), 64u);
}

TEST(SoundBank, RefusedNamesAndNamesPastTheLimitStayOut)
{
    c_sound_bank bank;
    capture_log log;
    bank.log = &log;
    EXPECT_TRUE(sound_bank_get_or_add(bank, "audio/../server_config.ogg").is_empty());
    EXPECT_TRUE(sound_bank_get_or_add(bank, "music/theme.ogg").is_empty());
    EXPECT_EQ(bank.file_names.size(), 0u);
    for (std::uint32_t i = 0; i < sound_bank_max_names; ++i)
        sound_bank_get_or_add(bank, vx_string(std::string_view("audio/" + std::to_string(i) + ".ogg")));
    ASSERT_EQ(bank.file_names.size(), sound_bank_max_names);
    // The two names refused above for their form are counted but not logged.
    EXPECT_TRUE(log.lines.empty());
    EXPECT_TRUE(sound_bank_get_or_add(bank, "audio/one_more.ogg").is_empty());
    EXPECT_TRUE(sound_bank_get_or_add(bank, "audio/two_more.ogg").is_empty());
    // A name already held is still found.
    EXPECT_EQ(sound_bank_get_or_add(bank, "audio/7.ogg"), "audio/7.ogg");
    EXPECT_EQ(bank.file_names.size(), sound_bank_max_names);
    // Two refusals for form and two for the limit; finding "audio/7.ogg" in the full bank adds
    // none.
    EXPECT_EQ(bank.refused, 4u);
    EXPECT_NE(log.lines.find("\"audio/one_more.ogg\""), std::string::npos) << log.lines;
    EXPECT_EQ(log.lines.find("two_more"), std::string::npos) << "one line for the limit";
}

TEST(SoundNameCheck, OnlyOggFilesBelowAudioPass)
{
    // 6 + 246 + 4 = 256 bytes, one over the limit and otherwise well formed, so only the length
    // can refuse it. The case with 245 letters has 255 bytes and still passes.
    const std::string long_name = "audio/" + std::string(246, 'a') + ".ogg";
    ASSERT_EQ(long_name.size(), 256u);
    // The name with a zero byte is given its length of 12, because a std::string made from the
    // bare literal would stop at the zero. The string is then refused for its path form although
    // it ends in ".ogg".
    const std::pair<std::string, e_sound_name_check> cases[] = {
        {"audio/fx/a.ogg", e_sound_name_check::ok},
        {"audio/" + std::string(245, 'a') + ".ogg", e_sound_name_check::ok},
        {"audio/../x.ogg", e_sound_name_check::unsafe_path},
        {"audio\\..\\x.ogg", e_sound_name_check::unsafe_path},
        {"/audio/x.ogg", e_sound_name_check::unsafe_path},
        {"C:/audio/x.ogg", e_sound_name_check::unsafe_path},
        {"music/x.ogg", e_sound_name_check::not_audio},
        {"audio/x.wav", e_sound_name_check::not_ogg},
        {"Audio/x.ogg", e_sound_name_check::not_audio},
        {std::string("audio/x\0.ogg", 12), e_sound_name_check::unsafe_path},
        {long_name, e_sound_name_check::too_long},
    };
    for (const auto& [name, expected] : cases)
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(check_sound_name(name), expected);
        EXPECT_STRNE(sound_name_check_text(check_sound_name(name)), "");
    }
}

class SoundTable : public testing::Test
{
protected:
    void SetUp() override { sound_table_preload(*table); }
    void TearDown() override { sound_table_destroy(*table); }
    // Created with the fixture object, so it exists before SetUp fills it.
    std::unique_ptr<sound_table> table = std::make_unique<sound_table>();
};

TEST_F(SoundTable, PreloadNamesEveryIdThroughTheBank)
{
    // One fewer than the 499 ids, because ids 0 and 6 share a file.
    EXPECT_EQ(table->bank.file_names.size(), 498u);
    // Doubling from 32 goes through 64, 128 and 256 to 512, the first capacity that holds 498
    // names.
    EXPECT_EQ(table->bank.file_names.capacity(), 512u);
    EXPECT_EQ(sound_table_get_name(*table, 0), sound_table_get_name(*table, 6));
    EXPECT_EQ(sound_table_get_name(*table, 0), "audio/ui/sfx_gen_interact.ogg");
    // Picks both ends of a numbered row, the row after it, a one-digit number and the split
    // series. For id 75 the row starts at 74 with number 2, so 2 + 1 gives burner3.
    const std::pair<std::uint32_t, const char*> ids[] = {
        {31, "audio/footsteps/cn_foot_concrete_dry_00.ogg"},
        {40, "audio/footsteps/cn_foot_concrete_dry_09.ogg"},
        {41, "audio/fx2/marlinvale_underwater_loop.ogg"},
        {75, "audio/fx4/burner3.ogg"},
        {336, "audio/creature/seal_idle_12.ogg"},
        {483, "audio/creature/tortoise_alert_08.ogg"},
        {498, "audio/creature/tortoise_alert_07.ogg"},
    };
    for (const auto& [id, name] : ids)
        EXPECT_EQ(sound_table_get_name(*table, id), name) << id;
}

TEST_F(SoundTable, EveryFolderHoldsItsCountOfIds)
{
    std::map<std::string, std::uint32_t> folders;
    for (std::uint32_t id = 0; id < sound_table_size; ++id)
    {
        const vx_string& name = sound_table_get_name(*table, id);
        EXPECT_EQ(check_sound_name(name.view()), e_sound_name_check::ok) << id << " " << name.c_str();
        const std::string_view view = name.view();
        // The search starts at 6, just past "audio/", so it finds the slash after the subfolder.
        // In "audio/fx/ocean_low.ogg" that slash is at 8, and the first 9 characters give
        // "audio/fx/". Without a second slash, npos + 1 wraps to 0 and the key is empty, which
        // would fail the comparison below.
        ++folders[std::string(view.substr(0, view.find('/', 6) + 1))];
    }
    // The counts add up to 499. They count ids and not distinct files, so the sound shared by ids
    // 0 and 6 counts twice under "audio/ui/".
    const std::map<std::string, std::uint32_t> expected = {
        {"audio/ui/", 6},       {"audio/misc/", 2},       {"audio/fx/", 21},
        {"audio/fx2/", 30},     {"audio/fx3/", 1},        {"audio/fx4/", 77},
        {"audio/elevator/", 3}, {"audio/footsteps/", 10}, {"audio/creature/", 349},
    };
    EXPECT_EQ(folders, expected);
}

TEST_F(SoundTable, IdsPastTheTableGiveTheEmptyName)
{
    // The first id past the end, the next one, and the largest 32-bit value.
    for (const std::uint32_t id : {499u, 500u, 0xFFFFFFFFu})
        EXPECT_TRUE(sound_table_get_name(*table, id).is_empty()) << id;
}

} // namespace
