/*
 * Follows research through a running game: world start, unlocks, the host's tick, the start of a
 * new research and the local mirror of what is under way. The fixture loads a small set of
 * definitions and starts a world, so each test begins with the same item states. begin_research
 * and tick_research report through a listener, which here records each event as text for every
 * joined peer. The apply calls work on the unlock lists, item states and mirror directly, so a
 * test compares either the recorded events or the library's own state.
 */
#include "definitions/tests/captured_log.h"
#include "research_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Peers as the server keeps them: the sink queues each event for the joined ones only.
class recording_peers final : public c_research_listener
{
public:
    struct peer
    {
        bool joined = true;
        std::vector<std::string> events;
    };

    void add_local_research(const research_entry& entry) override { send("add " + describe(entry)); }
    void research_points_changed(std::int32_t research_points) override
    {
        send("points " + std::to_string(research_points));
    }
    void remove_local_research(const research_entry& entry) override { send("remove " + describe(entry)); }
    void unlock_research(const research_entry& entry) override { send("unlock " + describe(entry)); }

    // The text is made while the event is being sent, so later changes to the entry, or its
    // removal, do not alter what was recorded.
    static std::string describe(const research_entry& entry)
    {
        return std::to_string(entry.type) + "/" + std::to_string(entry.tech_id) + "/" +
               entry.component_name.c_str() + "/" + std::to_string(entry.ticks);
    }

    // The pending peer sits between two joined ones, which shows that skipping it does not end the
    // loop in send().
    std::vector<peer> peers = {{true, {}}, {false, {}}, {true, {}}};

private:
    void send(const std::string& event)
    {
        for (peer& p : peers)
        {
            if (p.joined)
            {
                p.events.push_back(event);
            }
        }
    }
};

// The type decides which field identifies an entry: a tech goes by its id, a component by its
// name.
constexpr std::int32_t tech_type = 0;
constexpr std::int32_t component_type = 1;

// A small world: two root components, three helicopter parts (gyro left out, so hidden), a
// plane engine and a hidden root component.
class ResearchWorld : public research_folder
{
protected:
    void SetUp() override
    {
        // The order matters: the base creates the folder, the definitions are written into it,
        // load() reads them, and only then can the world start hand out unlocks.
        research_folder::SetUp();
        for (const char* name : {"01_block", "seat", "large_rotor", "tail_rotor", "aircraft_engine"})
        {
            write_definition(name);
        }
        // The value is 1 << 29 and hides dial. It is the one component under the root that has a
        // definition but is not unlocked at world start.
        write_definition("dial", "flags=\"536870912\"");
        load();
        library.start_world_unlocks(unlocked_components, unlocked_research);
    }

    // Puts an entry straight into the active list, past the checks of begin_research, so tests can
    // also plant unknown ids, names and types. The list owns the entry, and the reference is good
    // only while the entry stays in it.
    research_entry& add_active(std::int32_t type, std::int32_t tech_id, const char* name, std::int32_t ticks)
    {
        research_entry& entry = *library.active_research.emplace_back(vx_make_owned<research_entry>());
        entry.type = type;
        entry.tech_id = tech_id;
        entry.component_name = name;
        entry.ticks = ticks;
        return entry;
    }

    [[nodiscard]] std::vector<std::string>
    names_of(const vx_ring_array<vx_owned_ptr<research_entry>>& list) const
    {
        std::vector<std::string> out;
        for (const vx_owned_ptr<research_entry>& entry : list)
        {
            out.push_back(recording_peers::describe(*entry));
        }
        return out;
    }

    vx_ring_array<vx_string> unlocked_components;
    vx_ring_array<std::uint32_t> unlocked_research;
    recording_peers peers;
    // Handed to tick_research where a test wants to see what it logs; the argument is optional.
    captured_log log;
};

std::vector<std::string> research_names(const vx_ring_array<vx_string>& list)
{
    std::vector<std::string> out;
    for (const vx_string& name : list)
    {
        out.emplace_back(name.c_str());
    }
    return out;
}

TEST(ResearchStateName, NamesEachState)
{
    // Values outside 0 to 2 give "Unknown", and negative ones count among them.
    EXPECT_EQ(research_state_name(0), "Available");
    EXPECT_EQ(research_state_name(1), "Locked");
    EXPECT_EQ(research_state_name(2), "Researched");
    EXPECT_EQ(research_state_name(3), "Unknown");
    EXPECT_EQ(research_state_name(-1), "Unknown");
}

// ---- world start and refresh --------------------------------------------------------------------

TEST_F(ResearchWorld, ANewWorldUnlocksTheVisibleComponentsUnderTheRoot)
{
    EXPECT_EQ(research_names(unlocked_components), (std::vector<std::string>{"01_block", "seat"}));
    EXPECT_EQ(component("01_block").state, e_research_state::researched);
    // The root is researched, so its children are open. A visible one is unlocked at once, while
    // hidden dial stops at available. large_rotor is one level further down, under tech 0, which
    // is not researched yet, and so it is locked.
    EXPECT_EQ(component("dial").state, e_research_state::available);
    EXPECT_EQ(component("large_rotor").state, e_research_state::locked);
    EXPECT_EQ(tech(0).state, e_research_state::available);
    EXPECT_EQ(tech(1).state, e_research_state::locked);
    EXPECT_EQ(library.find_by_name(vx_string("seat"))->is_unlocked, 1);
    EXPECT_EQ(library.find_by_name(vx_string("large_rotor"))->is_unlocked, 0);
}

TEST_F(ResearchWorld, ATechUnlocksItsIdAndVisibleComponentsAndOpensItsChildTechs)
{
    EXPECT_EQ(
        library.apply_unlock_research(tech_type, 0, vx_string(), unlocked_components, unlocked_research),
        &tech(0));

    ASSERT_EQ(unlocked_research.size(), 1u);
    EXPECT_EQ(unlocked_research.at(0), 0u);
    // gyro has no definition, so it is hidden and stays locked away.
    EXPECT_EQ(research_names(unlocked_components),
              (std::vector<std::string>{"01_block", "seat", "large_rotor", "tail_rotor"}));
    EXPECT_EQ(tech(0).state, e_research_state::researched);
    EXPECT_EQ(component("large_rotor").state, e_research_state::researched);
    EXPECT_EQ(component("gyro").state, e_research_state::available);
    // Opening moves one level at a time: tech 1 becomes available because its parent is now
    // researched, but aircraft_engine below it stays locked until tech 1 is researched itself.
    EXPECT_EQ(tech(1).state, e_research_state::available);
    EXPECT_EQ(component("aircraft_engine").state, e_research_state::locked);
    EXPECT_EQ(library.find_by_name(vx_string("large_rotor"))->is_unlocked, 1);

    // Applying the same unlock again adds nothing twice.
    library.apply_unlock_research(tech_type, 0, vx_string(), unlocked_components, unlocked_research);
    // The counts stay at one tech and four components, two from the world start and two from tech
    // 0.
    EXPECT_EQ(unlocked_research.size(), 1u);
    EXPECT_EQ(unlocked_components.size(), 4u);

    // A component unlock; an unknown tech changes nothing.
    EXPECT_EQ(library.apply_unlock_research(component_type, 0, vx_string("dial"), unlocked_components,
                                            unlocked_research),
              nullptr);
    // A null result does not mean that nothing happened. A component unlock returns null and still
    // makes dial researched, whereas the unknown tech returns null and leaves the id list as it
    // was.
    EXPECT_EQ(component("dial").state, e_research_state::researched);
    EXPECT_EQ(
        library.apply_unlock_research(tech_type, 99, vx_string(), unlocked_components, unlocked_research),
        nullptr);
    EXPECT_EQ(unlocked_research.size(), 1u);
}

TEST_F(ResearchWorld, ResearchedSurvivesEmptiedUnlockLists)
{
    library.apply_unlock_research(tech_type, 0, vx_string(), unlocked_components, unlocked_research);
    // Item states are not taken back when the lists shrink, but is_unlocked on a definition is set
    // anew from the list and drops to 0.
    library.refresh_unlocks({}, {});

    EXPECT_EQ(tech(0).state, e_research_state::researched);
    EXPECT_EQ(component("01_block").state, e_research_state::researched);
    EXPECT_EQ(component("large_rotor").state, e_research_state::researched);
    EXPECT_EQ(library.tech_tree_root.state, e_research_state::researched);
    // The definitions themselves follow the list.
    EXPECT_EQ(library.find_by_name(vx_string("01_block"))->is_unlocked, 0);
}

TEST_F(ResearchWorld, UnlockNamesMatchIgnoringCase)
{
    vx_ring_array<vx_string> listed;
    // The listed name wins over the tree: aircraft_engine becomes researched although its parent
    // tech is still locked. Matching is looser here than in begin_research, which refuses "DIAL"
    // for dial.
    listed.push_back(vx_string("AIRCRAFT_ENGINE"));
    library.refresh_unlocks(listed, {});
    EXPECT_EQ(component("aircraft_engine").state, e_research_state::researched);
}

// ---- the host's tick --------------------------------------------------------------------------

TEST_F(ResearchWorld, AResearchCompletesOnlyWhenItsTicksWouldPassTheRequired)
{
    ASSERT_EQ(component("01_block").required_ticks, 54000);
    add_active(component_type, 0, "01_block", 0);
    // 54000 calls of one tick bring the entry exactly to its requirement. It must still be active
    // then, and no peer has heard of it.
    for (std::int32_t call = 1; call <= 54000; ++call)
    {
        library.tick_research(peers, 1);
    }
    ASSERT_EQ(library.active_research.size(), 1u);
    EXPECT_EQ(library.active_research.at(0)->ticks, 54000);
    EXPECT_TRUE(peers.peers[0].events.empty());

    // This call would make 54001, so the research completes. The events still say 54000, because
    // the last step is not added to the entry, and the removal is sent before the unlock.
    library.tick_research(peers, 1);
    EXPECT_TRUE(library.active_research.empty());
    const std::vector<std::string> expected = {"remove 1/0/01_block/54000", "unlock 1/0/01_block/54000"};
    EXPECT_EQ(peers.peers[0].events, expected);
    EXPECT_TRUE(peers.peers[1].events.empty()) << "a pending peer gets nothing";
    EXPECT_EQ(peers.peers[2].events, expected);
}

TEST_F(ResearchWorld, OneCallAdvancesEveryEntryAndDropsUnknownOnes)
{
    // Entries that stay and entries that go are mixed, with three leaving in a row, so a removal
    // that skipped or repeated its neighbour would show in the ticks of seat. 53999 + 2 passes
    // 54000 and completes, seat goes from 10 to 12 and tech 0 from 0 to 2. Type 7 is dropped even
    // though its name is a known component.
    add_active(tech_type, 99, "", 5);
    add_active(component_type, 0, "01_block", 53999);
    add_active(component_type, 0, "no_such_part", 0);
    add_active(component_type, 0, "seat", 10);
    add_active(tech_type, 0, "", 0);
    add_active(7, 0, "seat", 0);

    library.tick_research(peers, 2, &log);

    EXPECT_EQ(names_of(library.active_research), (std::vector<std::string>{"1/0/seat/12", "0/0//2"}));
    // Only the completed research reaches the peers. The three unknown entries vanish with no
    // event and leave a line in the log.
    EXPECT_EQ(peers.peers[0].events,
              (std::vector<std::string>{"remove 1/0/01_block/53999", "unlock 1/0/01_block/53999"}));
    EXPECT_NE(log.lines.find("tech 99"), std::string::npos) << log.lines;
    EXPECT_NE(log.lines.find("\"no_such_part\""), std::string::npos) << log.lines;
    EXPECT_NE(log.lines.find("type 7"), std::string::npos) << log.lines;
    // The tick also fills in the item pointer, which add_active leaves unset.
    EXPECT_EQ(library.active_research.at(1)->item, &tech(0));
}

// ---- beginning a research -----------------------------------------------------------------------

struct refused_case
{
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* what;
    std::int32_t type;
    std::int32_t tech_id;
    const char* name;
    std::int32_t points;
    // Starts the case with seat already in the active list.
    bool one_active;
};

class RefusedResearch : public ResearchWorld, public testing::WithParamInterface<refused_case>
{
};

TEST_P(RefusedResearch, ChangesNothingAndSendsNothing)
{
    const refused_case& c = GetParam();
    if (c.one_active)
    {
        add_active(component_type, 0, "seat", 3);
    }
    // Counted after the optional entry is added, so the check below compares with the true
    // starting size.
    const std::uint32_t active = library.active_research.size();
    // begin_research takes the points by reference and may change them, so it gets a copy and the
    // case keeps the original for comparison.
    std::int32_t points = c.points;
    EXPECT_FALSE(library.begin_research(c.type, c.tech_id, vx_string(c.name), points, peers));
    EXPECT_EQ(points, c.points);
    EXPECT_EQ(library.active_research.size(), active);
    for (const recording_peers::peer& p : peers.peers)
    {
        EXPECT_TRUE(p.events.empty());
    }
}

// Each row is aimed at a single reason for refusal. Tech 0 costs 15, so 14 points fall one short,
// and in one_already_active the same tech has 100 points and is held back only by the running
// research. Tech 1 is locked because tech 0 is not researched, and seat was unlocked at world
// start.
INSTANTIATE_TEST_SUITE_P(
    Research, RefusedResearch,
    testing::Values(refused_case{"unknown_component", component_type, 0, "no_such_part", 100, false},
                    refused_case{"name_in_other_case", component_type, 0, "DIAL", 100, false},
                    refused_case{"unknown_tech", tech_type, 99, "", 100, false},
                    refused_case{"unknown_type", 2, 0, "dial", 100, false},
                    refused_case{"locked", tech_type, 1, "", 100, false},
                    refused_case{"already_researched", component_type, 0, "seat", 100, false},
                    refused_case{"one_already_active", tech_type, 0, "", 100, true},
                    refused_case{"too_few_points", tech_type, 0, "", 14, false},
                    refused_case{"negative_points", component_type, 0, "dial", -5, false}),
    [](const testing::TestParamInfo<refused_case>& info) { return info.param.what; });

TEST_F(ResearchWorld, ABegunResearchTakesItsCostAndTellsEachJoinedPeer)
{
    std::int32_t points = 20;
    ASSERT_EQ(tech(0).cost, 15);
    // Only the identity counts: the name a tech request carries is ignored.
    ASSERT_TRUE(library.begin_research(tech_type, 0, vx_string("seat"), points, peers));

    // 20 points less the cost of 15.
    EXPECT_EQ(points, 5);
    EXPECT_EQ(names_of(library.active_research), (std::vector<std::string>{"0/0//0"}));
    // The new entry is announced before the new balance. Its name is empty, so the "seat" from the
    // request was not stored.
    const std::vector<std::string> expected = {"add 0/0//0", "points 5"};
    EXPECT_EQ(peers.peers[0].events, expected);
    EXPECT_TRUE(peers.peers[1].events.empty());
    EXPECT_EQ(peers.peers[2].events, expected);
}

TEST_F(ResearchWorld, ABegunResearchTicksToCompletionAndUnlocksOnApply)
{
    // Exactly the cost, which is enough and leaves 0 points.
    std::int32_t points = 15;
    ASSERT_TRUE(library.begin_research(tech_type, 0, vx_string(), points, peers));
    const std::int32_t required = tech(0).required_ticks;
    // A step as large as the whole requirement only reaches it, so one more tick is needed to
    // complete.
    library.tick_research(peers, static_cast<std::uint32_t>(required));
    ASSERT_EQ(library.active_research.size(), 1u);
    library.tick_research(peers, 1);
    EXPECT_TRUE(library.active_research.empty());
    const std::string done = "0/0//" + std::to_string(required);
    EXPECT_EQ(peers.peers[2].events,
              (std::vector<std::string>{"add 0/0//0", "points 0", "remove " + done, "unlock " + done}));

    // The host's own client applies the unlock it was sent.
    library.apply_unlock_research(tech_type, 0, vx_string(), unlocked_components, unlocked_research);
    EXPECT_EQ(tech(0).state, e_research_state::researched);
    EXPECT_EQ(tech(1).state, e_research_state::available);
}

// ---- the local mirror -------------------------------------------------------------------------

TEST_F(ResearchWorld, TheMirrorTellsComponentResearchesApartByName)
{
    // Both components carry tech id 0, so only their names tell them apart. The two techs have
    // empty names and differ by id.
    library.apply_add_local_research(component_type, 0, vx_string("seat"), 10);
    library.apply_add_local_research(component_type, 0, vx_string("01_block"), 20);
    library.apply_add_local_research(tech_type, 0, vx_string(), 30);
    library.apply_add_local_research(tech_type, 1, vx_string(), 40);
    // The same research again reuses its entry.
    research_entry& again = library.apply_add_local_research(component_type, 0, vx_string("01_block"), 25);
    // The ticks go from 20 to 25 in the existing entry, and the list still holds four.
    EXPECT_EQ(again.ticks, 25);
    EXPECT_EQ(again.item, &component("01_block"));
    ASSERT_EQ(library.local_research.size(), 4u);

    EXPECT_TRUE(library.apply_remove_local_research(component_type, 0, vx_string("01_block")));
    EXPECT_TRUE(library.apply_remove_local_research(tech_type, 1, vx_string()));
    // The name must match in case, and a type that is neither tech nor component matches nothing,
    // even with the name of an entry in the list.
    EXPECT_FALSE(library.apply_remove_local_research(component_type, 0, vx_string("SEAT")));
    EXPECT_FALSE(library.apply_remove_local_research(2, 0, vx_string("seat")));
    EXPECT_EQ(names_of(library.local_research), (std::vector<std::string>{"1/0/seat/10", "0/0//30"}));
}

TEST_F(ResearchWorld, TheMirrorAdvancesUpToTheRequiredTicksAndDropsUnknownEntries)
{
    library.apply_add_local_research(component_type, 0, vx_string("seat"), 53990);
    library.apply_add_local_research(component_type, 0, vx_string("no_such_part"), 0);
    library.apply_add_local_research(tech_type, 0, vx_string(), 100);

    // 53990 + 50 would be 54040 and is held at 54000. Unlike the host's tick, the mirror keeps a
    // finished entry, which leaves through apply_remove_local_research. Tech 0 simply goes from
    // 100 to 150, and the unknown part is dropped.
    library.advance_local_research(50);
    EXPECT_EQ(names_of(library.local_research), (std::vector<std::string>{"1/0/seat/54000", "0/0//150"}));
}

} // namespace
