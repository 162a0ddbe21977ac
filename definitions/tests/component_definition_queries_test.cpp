/*
 * Builds definition records in memory and compares what their queries return with fixed values,
 * along with the free functions that turn codes into names, scales and texts. Lookups that return
 * a pointer are checked by address or by a unique label, so picking the wrong one of several
 * similar entries fails. The text table and the key-text lookup outlive a single test, so the
 * tests for definition texts and key hints put empty ones back.
 */
#include "definitions/c_component_definition.h"
#include "definitions/geometry/block_orientation.h"
#include "definitions/text_key_hints.h"
#include "definitions/text_table.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

c_definition_logic_node node(e_logic_node_type type, e_logic_node_mode mode, std::int32_t face = 0,
                             const char* label = "")
{
    c_definition_logic_node n;
    n.type = type;
    n.mode = mode;
    n.orientation = face;
    n.label = label;
    return n;
}

using type = e_logic_node_type;
using mode = e_logic_node_mode;

TEST(ComponentCategoryName, NamesTheSixteenAndNothingElse)
{
    const std::pair<std::int32_t, const char*> cases[] = {
        {0, "Blocks"},
        {4, "Specialist Equipment"},
        {12, "Weapons"},
        {15, "Windows"},
        {16, "Uncategorised"},
        {-1, "Uncategorised"},
        {1 << 30, "Uncategorised"},
    };
    for (const auto& [category, name] : cases)
    {
        EXPECT_EQ(component_category_name(category), name) << category;
    }
}

// Each axis has one bit: 1 negates x, 2 negates y and 4 negates z. So 5 = 1 + 4 gives (-1, 1, -1).
TEST(MirrorFlagsToScale, NegatesTheMirroredAxes)
{
    EXPECT_EQ(mirror_flags_to_scale(0), vx_vec3i(1, 1, 1));
    EXPECT_EQ(mirror_flags_to_scale(5), vx_vec3i(-1, 1, -1));
    EXPECT_EQ(mirror_flags_to_scale(2), vx_vec3i(1, -1, 1));
    c_component_definition d;
    d.mirror_flags = 7;
    EXPECT_EQ(d.get_mirror_scale(), vx_vec3i(-1, -1, -1));
}

struct logic_case
{
    const char* what;
    std::uint8_t mirror_flags;
    std::uint32_t n;
    mode wanted_mode;
    type wanted_type;
    bool face_test;
    std::int32_t face;
    // Label of the expected node; null when none matches.
    const char* expected;
};

// The index counts matching nodes only. Mode matters for on/off nodes but not for power, electric
// or fluid. With the face test on, power and fluid must lie on the wanted face, while electric and
// on/off ignore it. The node's face is mirrored before the comparison: power on face 1 (-x) is
// found at face 0 (+x) under mirror flag 1, and stays at 1 under flag 2, which turns only y.
TEST(FindLogicNode, FollowsTypeModeIndexAndFace)
{
    c_component_definition d;
    d.logic_nodes.push_back(node(type::on_off, mode::input, 0, "in a"));
    d.logic_nodes.push_back(node(type::on_off, mode::output, 0, "out"));
    d.logic_nodes.push_back(node(type::on_off, mode::input, 2, "in b"));
    d.logic_nodes.push_back(node(type::power, mode::output, 1, "power"));
    d.logic_nodes.push_back(node(type::electric, mode::input, 3, "electric"));
    d.logic_nodes.push_back(node(type::fluid, mode::input, 9, "fluid"));

    const logic_case cases[] = {
        {"first input", 0, 0, mode::input, type::on_off, false, 0, "in a"},
        {"second input skips the output", 0, 1, mode::input, type::on_off, false, 0, "in b"},
        {"past the end", 0, 2, mode::input, type::on_off, false, 0, nullptr},
        {"power ignores the mode", 0, 0, mode::input, type::power, false, 0, "power"},
        {"electric ignores the mode", 0, 0, mode::output, type::electric, false, 0, "electric"},
        {"electric ignores the face", 0, 0, mode::output, type::electric, true, 5, "electric"},
        {"on/off ignores the face", 0, 1, mode::input, type::on_off, true, 4, "in b"},
        {"power on its face", 0, 0, mode::output, type::power, true, 1, "power"},
        {"power on another face", 0, 0, mode::output, type::power, true, 0, nullptr},
        {"x-mirrored power back on the file's face", 1, 0, mode::output, type::power, true, 0, "power"},
        {"y-mirrored keeps an x face", 2, 0, mode::output, type::power, true, 1, "power"},
        {"an unknown face code counts as +x", 0, 0, mode::output, type::fluid, true, 0, "fluid"},
        {"no node of the type", 0, 0, mode::input, type::video, false, 0, nullptr},
    };
    for (const logic_case& c : cases)
    {
        d.mirror_flags = c.mirror_flags;
        const c_definition_logic_node* found =
            d.find_logic_node(c.n, c.wanted_mode, c.wanted_type, c.face_test, c.face);
        if (c.expected == nullptr)
        {
            EXPECT_EQ(found, nullptr) << c.what;
        }
        else
        {
            ASSERT_NE(found, nullptr) << c.what;
            EXPECT_EQ(found->label, c.expected) << c.what;
        }
    }
    // The two short forms below expect an unmirrored record: with flag 1 set, the power node would
    // answer to face 0 instead of 1.
    d.mirror_flags = 0;
    EXPECT_EQ(d.find_logic_node_by_index(1, mode::input, type::on_off)->label, "in b");
    EXPECT_EQ(d.find_logic_node_on_face(mode::input, type::power, 1)->label, "power");

    vx_ring_array<c_definition_logic_node> signals;
    // Takes the on/off nodes of the wanted mode in record order; the electric and fluid nodes are
    // inputs too but are left out.
    d.collect_signal_nodes(signals, mode::input);
    ASSERT_EQ(signals.size(), 2u);
    EXPECT_EQ(signals.at(0).label, "in a");
    EXPECT_EQ(signals.at(1).label, "in b");
    EXPECT_EQ(signals.at(1).orientation, 2);
}

// Type, name and gender must all agree exactly: Rail differs from rail, the prefix fron does not
// match front, and a gender held by neither coupling gives null.
TEST(FindCoupling, ComparesBytesAndGender)
{
    c_component_definition d;
    c_definition_coupling first;
    first.coupling_type = "rail";
    first.coupling_name = "front";
    first.coupling_gender = 1;
    d.couplings.push_back(first);
    c_definition_coupling second = first;
    second.coupling_gender = 0;
    second.position = vx_vec3i(1, 0, 0);
    d.couplings.push_back(second);

    EXPECT_EQ(d.find_coupling(vx_string("rail"), vx_string("front"), 1), &d.couplings.at(0));
    EXPECT_EQ(d.find_coupling(vx_string("rail"), vx_string("front"), 0), &d.couplings.at(1));
    EXPECT_EQ(d.find_coupling(vx_string("Rail"), vx_string("front"), 1), nullptr);
    EXPECT_EQ(d.find_coupling(vx_string("rail"), vx_string("fron"), 1), nullptr);
    EXPECT_EQ(d.find_coupling(vx_string("rail"), vx_string("front"), 2), nullptr);
}

// The translation is the position times 0.25, plus half of that, 0.125, towards the orientation's
// face. For position (2, -1, 0) and orientation 1, which is -x, x is 2 * 0.25 - 0.125 = 0.375 and
// y is -0.25.
TEST(GetCouplingTransform, RotatesByAlignmentAndMovesToTheFaceCentre)
{
    c_definition_coupling coupling;
    coupling.orientation = 4;
    vx_mat4 m = c_component_definition::get_coupling_transform(coupling);
    EXPECT_EQ(m.translation(), vx_vec3(0.0f, 0.0f, 0.125f));
    EXPECT_EQ(m[15], 1.0f);
    EXPECT_EQ(m[3], 0.0f);

    coupling.position = vx_vec3i(2, -1, 0);
    coupling.orientation = 1;
    coupling.alignment = 3;
    m = c_component_definition::get_coupling_transform(coupling);
    EXPECT_EQ(m.translation(), vx_vec3(0.375f, -0.25f, 0.0f));
    // The rotation part comes from alignment 3, not from orientation 1, which only shifts the
    // centre.
    const vx_mat3i rotation = face_orientation_to_matrix(3);
    for (int col = 0; col < 3; ++col)
    {
        for (int row = 0; row < 3; ++row)
        {
            EXPECT_EQ(m.at(row, col), static_cast<float>(rotation.at(row, col))) << row << "," << col;
        }
    }
    // An unknown orientation counts as +x: 2 * 0.25 + 0.125 = 0.625.
    coupling.orientation = 77;
    EXPECT_EQ(c_component_definition::get_coupling_transform(coupling).translation(),
              vx_vec3(0.625f, -0.25f, 0.0f));
}

TEST(DefinitionQueries, NamesFlagsAndSounds)
{
    c_component_definition first;
    first.file_name = "microprocessor";
    c_component_definition mirrored;
    mirrored.file_name = "microprocessor";
    mirrored.mirror_variants[0] = &first;
    EXPECT_TRUE(first.is_microprocessor());
    EXPECT_TRUE(mirrored.is_microprocessor());
    // Only first is renamed. The other record still holds the lower-case name itself, so the false
    // result shows that the name is read through mirror_variants[0] and that case counts.
    first.file_name = "Microprocessor";
    EXPECT_FALSE(mirrored.is_microprocessor());

    const std::pair<std::uint32_t, bool> multibody[] = {
        {0, false}, {0x40, true}, {0x80, true}, {0x100, false}};
    for (const auto& [flags, expected] : multibody)
    {
        first.flags = flags;
        EXPECT_EQ(first.is_multibody_part(), expected) << flags;
    }

    first.sfx_datas.emplace_back().name = "loop";
    first.sfx_datas.emplace_back().name = "Loop";
    EXPECT_EQ(first.find_sfx_data(vx_string("Loop")), &first.sfx_datas.at(1));
    EXPECT_EQ(first.find_sfx_data(vx_string("loo")), nullptr);
}

// Keys are built from def_, the file name, and _name, _s_desc or _desc. The full description joins
// the short and long texts with a space, and a key with no entry stands for itself, hence
// def_pump_desc in the result. With no key-text lookup set, the hint $[action_use] becomes nothing
// and leaves two spaces.
TEST(DefinitionQueries, TextsComeFromTheKeysAndMissingKeysJoinThemselves)
{
    text_table_get_instance() = text_table{};
    text_table_add_definition_text(vx_string("def_pump_name"), vx_string("Pump"));
    text_table_add_definition_text(vx_string("def_pump_s_desc"), vx_string("Moves $[action_use] water."));
    c_component_definition d;
    d.file_name = "pump";
    EXPECT_EQ(d.get_display_name(), "Pump");
    EXPECT_EQ(d.get_short_description(), "Moves  water.");
    EXPECT_EQ(d.get_full_description(), "Moves  water. def_pump_desc");

    d.file_name = "gone";
    EXPECT_EQ(d.get_full_description(), "def_gone_s_desc def_gone_desc");
    text_table_get_instance() = text_table{};
}

TEST(TextExpandKeyHints, ReplacesEachHintByItsKeyText)
{
    const std::pair<const char*, const char*> without_lookup[] = {
        {"press $[action_jump] now", "press  now"},
        {"$[a]$[b]", ""},
        {"open $[never closed", "open $[never closed"},
        {"no hints", "no hints"},
    };
    for (const auto& [in, out] : without_lookup)
    {
        EXPECT_EQ(text_expand_key_hints(vx_string(in)), out) << in;
    }

    text_set_key_text_lookup(
        [](const vx_string& action)
        {
            // The name action_missions is not known here, yet its hint is expected to give M, so
            // the expansion has to ask for action_map in its place.
            return action == "action_map"    ? vx_string("M")
                   : action == "action_jump" ? vx_string("Space")
                                             : vx_string();
        });
    EXPECT_EQ(text_expand_key_hints(vx_string("$[action_jump] or $[action_missions] or $[x]!")),
              "Space or M or !");
    // EXPECT does not stop the test on a failure, so the lookup is still cleared; left in place,
    // it could change texts that other tests expect.
    text_set_key_text_lookup({});
}

TEST(LogicNodeTypeName, NamesKnownTypesOnly)
{
    vx_fair_mutex lock;
    text_table_fill(lock, vx_string("/nonexistent/"));
    EXPECT_EQ(logic_node_type_name(type::on_off), "on/off");
    EXPECT_EQ(logic_node_type_name(type::power), "power");
    EXPECT_EQ(logic_node_type_name(type::rope), "rope");
    EXPECT_EQ(logic_node_type_name(static_cast<type>(9)), "");
    EXPECT_EQ(logic_node_type_name(static_cast<type>(-1)), "");
}

// The last two arguments decide: the fourth has to be false and the fifth true before an entry is
// appended. Each of the first two calls breaks one of these conditions.
TEST(ComponentEventListAdd, AppendsOnlyWithDamageOnAndNotSuppressed)
{
    vx_ring_array<component_event> list;
    // Made-up addresses with no object behind them: the function may store the pointers but must
    // not read through them.
    auto* component = reinterpret_cast<c_vehicle_component*>(0x10);
    auto* body = reinterpret_cast<c_vehicle_body*>(0x20);
    component_event_list_add(list, component, body, true, true);
    component_event_list_add(list, component, body, false, false);
    EXPECT_EQ(list.size(), 0u);
    component_event_list_add(list, component, body, false, true);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.at(0).component, component);
    EXPECT_EQ(list.at(0).body, body);
}

} // namespace
