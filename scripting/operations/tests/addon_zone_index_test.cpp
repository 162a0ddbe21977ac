// Zone queries through the tag and name index give what a plain walk over the zone list gives,
// over random zone lists with tags edited, zones added and removed between queries.

#include "engine/core/math/vx_mat.h"
#include "scripting/operations/c_script_operators.h"
#include "world/scene/addon_zone_edits.h"
#include "world/scene/c_scene.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace
{

// Among the texts are an empty one, a doubled comma and a repeated tag, so the zones hold the odd
// tag lists that the index has to treat as the walk does.
constexpr std::array<const char*, 6> zone_tag_texts = {"",     "a",    "probe,a", "probe,b,harbour",
                                                       "a,,b", "b,a,a"};
// Four names for up to dozens of zones, so many zones share one, and an empty name is a name like
// the others.
constexpr std::array<const char*, 4> zone_names = {"Zone A", "Zone B", "", "cargo"};
// "nope" is held by no zone. "a," and "," ask for empty pieces, and "a,a" asks for the same piece
// twice.
constexpr std::array<const char*, 11> query_texts = {"",     "a",       "probe,a", "a,",      ",",  "b,a",
                                                     "a,,b", "harbour", "nope",    "probe,b", "a,a"};

// What a query should give: the zones of the list, in order, that hold every piece of the text.
std::vector<double> walked_zones(const c_scene& world, std::string_view text)
{
    // Zones are told apart by the x of their translation, which add_zone makes unique within a
    // list. The order of the list is kept, since the results are compared place by place.
    std::vector<double> found;
    for (const vx_owned_ptr<addon_zone_record>& zone : world.addon_zones)
    {
        if (!zone)
            continue;
        bool every = true;
        std::size_t start = 0;
        // An empty text skips the loop and leaves `every` true, so it matches each zone that is
        // not null.
        while (!text.empty() && every)
        {
            const std::size_t comma = text.find(',', start);
            // "probe,a" gives "probe" from 0 to the comma at 5, then "a" from 6. "a," gives "a"
            // and then an empty piece: start is 2, the length of the text, which substr still
            // accepts.
            every = zone->has_tag(
                text.substr(start, comma == std::string_view::npos ? text.size() - start : comma - start));
            if (comma == std::string_view::npos)
                break;
            start = comma + 1;
        }
        if (every)
            found.push_back(zone->transform.translation().x);
    }
    return found;
}

// The x of each zone's transform in the query's result table.
std::vector<double> queried_zones(c_script_operators& operations, lua_State* state, std::string_view text)
{
    operations.push_zones_with_tags(state, vx_string(text));
    std::vector<double> found;
    const auto count = static_cast<lua_Integer>(lua_rawlen(state, -1));
    // The result is a Lua array, so it counts from 1 up to and including its length.
    for (lua_Integer i = 1; i <= count; ++i)
    {
        lua_rawgeti(state, -1, i);
        lua_getfield(state, -1, "transform");
        // Element 13, counted from 1, is m[12] of the matrix: the x of the translation.
        lua_rawgeti(state, -1, 13);
        found.push_back(lua_tonumber(state, -1));
        // Takes off the number, the transform and the zone, which leaves the result table at -1
        // for the next round.
        lua_pop(state, 3);
    }
    lua_pop(state, 1);
    return found;
}

// `found` says that some zone has the name, `inside` that the point lies in at least one zone of
// that name.
struct walked_inside
{
    bool found = false;
    bool inside = false;
};

walked_inside walked_is_in_zone(c_scene& world, std::string_view name, const vx_vec3d& point)
{
    walked_inside result;
    for (vx_owned_ptr<addon_zone_record>& zone : world.addon_zones)
    {
        // The walk does not stop at the first match: names are shared, and a later zone may hold
        // the point when the first does not.
        if (!zone || zone->display_name.view() != name)
            continue;
        result.found = true;
        // The point is brought into the zone's own space, so the box can be compared axis by axis
        // even when the zone is turned or stretched.
        const vx_vec3d local = vx_mat4d_inverse_transform_point(zone->get_world_transform(), point);
        const vx_aabbd& box = zone->zone_box;
        // The faces belong to the box: with x from -5 to 5, a local x of exactly 5 is inside.
        result.inside =
            result.inside || (local.x >= box.min.x && local.x <= box.max.x && local.y >= box.min.y &&
                              local.y <= box.max.y && local.z >= box.min.z && local.z <= box.max.z);
    }
    return result;
}

// A random world with the operations that query it. What happens to the list follows from the
// seed, so the seed printed by a failing check is enough to run the same case again.
class zone_lists
{
public:
    // The operations keep a pointer to this object's own world, so a zone_lists has to stay where
    // it was made.
    explicit zone_lists(std::uint32_t seed) : m_random(seed) { operations.world = &world; }

    void add_zone()
    {
        auto zone = vx_make_owned<addon_zone_record>();
        addon_zone_record_init(*zone);
        zone->display_name = vx_string(pick(zone_names));
        zone->set_tags(pick(zone_tag_texts));
        zone->zone_box = vx_aabbd({-5.0, -2.0, -2.0}, {5.0, 2.0, 2.0});
        vx_mat4d at;
        // The counter only goes up, so an x is not used again after its zone is erased: the first
        // zone stands at 1, the next at 2.
        at.set_translation({static_cast<double>(++m_made), 0.0, 0.0});
        zone->transform = at;
        world.addon_zones.push_back(std::move(zone));
    }

    // One random change of the kinds a running world makes between queries.
    void change()
    {
        // The empty list is sent to add_zone before an index is drawn, because the other kinds
        // call pick_below(size), which needs at least one zone.
        const std::uint32_t size = world.addon_zones.size();
        const std::uint32_t kind = pick_below(6);
        if (size == 0 || kind == 0)
            add_zone();
        else if (kind == 1)
            world.addon_zones.at(pick_below(size))->set_tags(pick(zone_tag_texts));
        else if (kind == 2)
            world.addon_zones.erase_swap_last(pick_below(size));
        else if (kind == 3)
            (void)world.addon_zones.erase_at(pick_below(size));
        else if (kind == 4)
            turn(*world.addon_zones.at(pick_below(size)));
        else
        {
            world.addon_zones.at(pick_below(size))->display_name = vx_string(pick(zone_names));
            // The name is written straight to its field, so the edit is announced here by hand.
            // The tag change above goes through set_tags instead.
            addon_zone_note_edit();
        }
    }

    // Turns the zone about y and stretches it along y where it stands.
    void turn(addon_zone_record& zone)
    {
        // Only the rotation and scale elements are written. The translation stays, so the zone
        // keeps the x that identifies it, and a stretch of at least 0.5 keeps the matrix
        // invertible.
        const double angle = coordinate(-3.0, 3.0);
        zone.transform.m[0] = std::cos(angle);
        zone.transform.m[2] = -std::sin(angle);
        zone.transform.m[8] = std::sin(angle);
        zone.transform.m[10] = std::cos(angle);
        zone.transform.m[5] = coordinate(0.5, 2.0);
    }

    // Gives 0 to n - 1. n must not be 0, as the unsigned n - 1 would wrap to 4294967295.
    std::uint32_t pick_below(std::uint32_t n)
    {
        return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(m_random);
    }
    template <std::size_t N>
    const char* pick(const std::array<const char*, N>& texts)
    {
        return texts[pick_below(N)];
    }
    double coordinate(double low, double high)
    {
        return std::uniform_real_distribution<double>(low, high)(m_random);
    }

    c_scene world{c_scene::without_workers};
    c_script_operators operations;

private:
    std::mt19937 m_random;
    std::uint32_t m_made = 0;
};

// Each round asks both questions first and edits afterwards, so the queries of the next round meet
// an index built before the edits.
TEST(ZoneIndexQueries, AgreeWithAPlainWalkOverRandomListsAndEdits)
{
    lua_State* state = luaL_newstate();
    for (std::uint32_t seed = 1; seed <= 40; ++seed)
    {
        auto lists = std::make_unique<zone_lists>(seed);
        const std::uint32_t start = lists->pick_below(60);
        for (std::uint32_t i = 0; i < start; ++i)
            lists->add_zone();
        for (int round = 0; round < 30; ++round)
        {
            const char* text = lists->pick(query_texts);
            ASSERT_EQ(queried_zones(lists->operations, state, text), walked_zones(lists->world, text))
                << "seed " << seed << " round " << round << " tags \"" << text << "\"";
            // A point about one zone of the list (a name it may share), or about none.
            std::string name = lists->pick(zone_names);
            double near_x = lists->coordinate(-2.0, 70.0);
            const std::uint32_t size = lists->world.addon_zones.size();
            // In three rounds of four the name and x of a real zone are taken, so that hits are
            // common. The test of size comes first, as pick_below(0) is not allowed.
            if (size != 0 && lists->pick_below(4) != 0)
            {
                const addon_zone_record& zone = *lists->world.addon_zones.at(lists->pick_below(size));
                name = std::string(zone.display_name.view());
                near_x = zone.transform.translation().x;
            }
            // The offsets reach a little past the unturned box (6 against 5 in x, 3 against 2 in
            // y, 5 against 2 in z), so points fall on both sides of its faces.
            const vx_vec3d point{near_x + lists->coordinate(-6.0, 6.0), lists->coordinate(-3.0, 3.0),
                                 lists->coordinate(-5.0, 5.0)};
            // The walk leaves `inside` false when no zone has the name, so is_in_zone has to give
            // false there too.
            bool inside = false;
            const bool found = lists->operations.is_in_zone(vx_string(name.c_str()), point, inside);
            const walked_inside walked = walked_is_in_zone(lists->world, name, point);
            ASSERT_EQ(found, walked.found)
                << "seed " << seed << " round " << round << " name \"" << name << "\"";
            ASSERT_EQ(inside, walked.inside)
                << "seed " << seed << " round " << round << " name \"" << name << "\"";
            // 0, 1 or 2 edits. With none, the next round queries an unchanged list.
            const std::uint32_t changes = lists->pick_below(3);
            for (std::uint32_t i = 0; i < changes; ++i)
                lists->change();
        }
    }
    lua_close(state);
}

// A zone list read back from a save, as long as the one it replaces, is indexed again.
TEST(ZoneIndexQueries, AListReadFromASaveIsIndexedAgain)
{
    lua_State* state = luaL_newstate();
    zone_lists lists(7);
    for (int i = 0; i < 5; ++i)
        lists.add_zone();
    // The random tags are overwritten, so the save holds five zones that all answer to "a".
    for (vx_owned_ptr<addon_zone_record>& zone : lists.world.addon_zones)
        zone->set_tags("a");
    vx_archive writing(e_archive_mode::xml, true, e_binary_format::snapshot);
    lists.world.serialise_addon_zones(writing, writing.root());
    vx_array<std::uint8_t> bytes;
    ASSERT_TRUE(writing.copy_output(bytes));
    for (vx_owned_ptr<addon_zone_record>& zone : lists.world.addon_zones)
        zone->set_tags("b");
    // Besides checking the change to "b", this query has the index answer for the "b" list just
    // before the load. An index left as it is now would find no "a" afterwards.
    EXPECT_TRUE(queried_zones(lists.operations, state, "a").empty());

    vx_archive reading(e_archive_mode::xml, false, e_binary_format::snapshot);
    ASSERT_TRUE(reading.load_input(bytes));
    // The list is emptied and then filled with five zones again, so its length alone does not show
    // that the zones are new ones.
    lists.world.addon_zones.destroy();
    lists.world.serialise_addon_zones(reading, reading.root());
    ASSERT_EQ(lists.world.addon_zones.size(), 5u);
    EXPECT_EQ(queried_zones(lists.operations, state, "a"), walked_zones(lists.world, "a"));
    // Two empty results would also agree with each other, so the count is checked by itself.
    EXPECT_EQ(queried_zones(lists.operations, state, "a").size(), 5u);
    lua_close(state);
}

} // namespace
