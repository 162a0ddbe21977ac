/*
 * Checks how a definition's name and a node index become that node's label and description texts.
 * Each case asks for a text by name and index and compares the result: the registered text, the
 * key itself when nothing is registered, or the text with its key hint replaced.
 */
#include "definitions/definition_node_texts.h"
#include "definitions/text_key_hints.h"
#include "definitions/text_table.h"

#include <gtest/gtest.h>

namespace
{

// A table holding only the texts a case registers; the process table is restored afterwards.
class DefinitionNodeTexts : public ::testing::Test
{
protected:
    void SetUp() override { text_table_get_instance() = text_table{}; }
    void TearDown() override
    {
        // Drops the lookup that KeyHintsAreExpanded installs, which would otherwise stay set for
        // later cases.
        text_set_key_text_lookup({});
        text_table_get_instance() = text_table{};
    }
};

TEST_F(DefinitionNodeTexts, KeyIsMadeOfNameAndIndexWithoutSeparators)
{
    text_table_add_definition_text(vx_string("def_microprocessor_node_3_label"), vx_string("Speed"));
    text_table_add_definition_text(vx_string("def_microprocessor_node_3_desc"), vx_string("The speed."));
    // Index 13 ends in the same digit as 3, so a mixed-up key would show as the wrong label.
    text_table_add_definition_text(vx_string("def_microprocessor_node_13_label"), vx_string("Other"));
    EXPECT_EQ(definition_node_label_text(vx_string("microprocessor"), 3), "Speed");
    EXPECT_EQ(definition_node_description_text(vx_string("microprocessor"), 3), "The speed.");
    EXPECT_EQ(definition_node_label_text(vx_string("microprocessor"), 13), "Other");
}

TEST_F(DefinitionNodeTexts, UnknownKeyGivesTheKey)
{
    EXPECT_EQ(definition_node_label_text(vx_string("pump"), 0), "def_pump_node_0_label");
    // The largest 32-bit unsigned value; an index formatted as signed would print -1.
    EXPECT_EQ(definition_node_description_text(vx_string("pump"), 4294967295u),
              "def_pump_node_4294967295_desc");
}

TEST_F(DefinitionNodeTexts, KeyHintsAreExpanded)
{
    text_table_add_definition_text(vx_string("def_seat_node_0_label"),
                                   vx_string("Hold $[action_jump] to fire"));
    text_set_key_text_lookup([](const vx_string& action)
                             { return action == "action_jump" ? vx_string("Space") : vx_string(); });
    EXPECT_EQ(definition_node_label_text(vx_string("seat"), 0), "Hold Space to fire");
}

} // namespace
