// Unlocking every component: which definitions join the unlock list, and how often.

#include "definitions/c_component_definition_library.h"
#include "definitions/component_unlock_all.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

struct definition_row
{
    const char* file_name;
    std::uint32_t flags;
};

// A library whose definitions are only their names and flags, in the given order.
void fill(c_component_definition_library& library, const std::vector<definition_row>& rows)
{
    // The row order becomes the library order, which the expected lists depend on.
    for (const definition_row& row : rows)
    {
        auto definition = vx_make_owned<c_component_definition>();
        definition->file_name = row.file_name;
        definition->flags = row.flags;
        // The raw pointer has to be taken before the move, which leaves the owning pointer empty.
        // all_definitions owns the record and definitions only points to it.
        library.definitions.push_back(definition.get());
        library.all_definitions.push_back(std::move(definition));
    }
}

std::vector<std::string> names(const vx_ring_array<vx_string>& list)
{
    std::vector<std::string> out;
    for (const vx_string& name : list)
        out.emplace_back(name.view());
    return out;
}

// listed is the unlock list before the call and expected the list after it, in order. added is the
// difference of their lengths.
struct unlock_case
{
    const char* name;
    std::vector<definition_row> definitions;
    std::vector<std::string> listed;
    std::vector<std::string> expected;
    std::uint32_t added;
};

class UnlockAllComponents : public testing::TestWithParam<unlock_case>
{
};

TEST_P(UnlockAllComponents, AddsEachShownDefinitionOnce)
{
    const unlock_case& c = GetParam();
    c_component_definition_library library;
    fill(library, c.definitions);
    vx_ring_array<vx_string> unlocked;
    for (const std::string& name : c.listed)
        unlocked.push_back(vx_string(name.c_str()));
    const vx_ring_array<std::uint32_t> research;
    // The return value counts the new names only, not the length of the list.
    EXPECT_EQ(unlock_all_component_definitions(library, unlocked, research), c.added);
    EXPECT_EQ(names(unlocked), c.expected);
    // Every definition that joined is now unlocked.
    for (const c_component_definition* definition : library.definitions)
    {
        // Bits 7, 11 and 29. A definition with any of them does not join, so its state is not
        // checked here.
        if ((definition->flags & (0x80u | 0x800u | 0x20000000u)) == 0)
        {
            EXPECT_EQ(definition->is_unlocked, 1) << definition->file_name.view();
        }
    }
}

// A name already listed in other letter case counts as present, and the entry keeps its spelling:
// "HULL" stays and "hull" is not added. Whole names are compared, so "door" does not stand for
// "Big_Door". Folding covers letters alone, which leaves "PIPE-1" and "pipe_1" two different
// names. The last argument names each test after its row, so row names must be unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnlockAllComponents,
    testing::Values(
        unlock_case{"InLibraryOrder", {{"b_pipe", 0}, {"a_seat", 0}}, {}, {"b_pipe", "a_seat"}, 2},
        unlock_case{"SkipsHiddenAndBits7And11",
                    {{"hidden", 0x20000000u}, {"child", 0x80u}, {"no_research", 0x800u}, {"shown", 0x1u}},
                    {},
                    {"shown"},
                    1},
        unlock_case{"ListedInAnotherCase",
                    {{"Seat_Small", 0}, {"wheel", 0}},
                    {"seat_small"},
                    {"seat_small", "wheel"},
                    1},
        unlock_case{"KeepsTheDefinitionsCase", {{"Big_Door", 0}}, {"door"}, {"door", "Big_Door"}, 1},
        unlock_case{"OnlyLettersAToZFold", {{"pipe_1", 0}}, {"PIPE-1"}, {"PIPE-1", "pipe_1"}, 1},
        unlock_case{"AllListedAlready", {{"hull", 0}}, {"HULL"}, {"HULL"}, 0}),
    [](const testing::TestParamInfo<unlock_case>& info) { return std::string(info.param.name); });

TEST(UnlockAllComponentsTwice, SecondCallAddsNothing)
{
    c_component_definition_library library;
    fill(library, {{"Hull", 0}, {"hull_wedge", 0}});
    vx_ring_array<vx_string> unlocked;
    const vx_ring_array<std::uint32_t> research;
    EXPECT_EQ(unlock_all_component_definitions(library, unlocked, research), 2u);
    // The first call put both names on the list, so the second finds them there and returns 0.
    // "Hull" has a capital letter to cover the match against its own entry.
    EXPECT_EQ(unlock_all_component_definitions(library, unlocked, research), 0u);
    EXPECT_EQ(names(unlocked), (std::vector<std::string>{"Hull", "hull_wedge"}));
}

} // namespace
