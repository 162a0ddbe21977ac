/*
 * Checks what a c_scene_object promises its users: how its base keys are saved and loaded, when it
 * is in season, how parents and children link and move together, and which type cast each class
 * answers. The key tests write an object along one of three routes and read the result into a
 * fresh object along the same route. The link tests fill an object_list first and then call
 * create_runtime on every object, since a parent is looked up by id through the container and may
 * be listed after its child. From then on set_transform moves one object, and the update of a root
 * carries that move down its tree.
 */
#include "engine/core/math/vx_mat.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/serialise/vx_archive.h"
#include "engine/serialise/vx_binary_stream.h"
#include "engine/serialise/vx_xml_document.h"
#include "world/objects/c_scene_object.h"
#include "world/objects/c_scene_object_container.h"
#include "world/objects/tile/c_scene_object_dynamic_marker.h"
#include "world/objects/tile/c_scene_object_edit_grid.h"
#include "world/objects/tile/c_scene_object_fire.h"
#include "world/objects/tile/c_scene_object_interactable.h"
#include "world/objects/tile/c_scene_object_ladder.h"
#include "world/objects/tile/c_scene_object_light_omni.h"
#include "world/objects/tile/c_scene_object_light_spot.h"
#include "world/objects/tile/c_scene_object_light_tube.h"
#include "world/objects/tile/c_scene_object_logic_audio.h"
#include "world/objects/tile/c_scene_object_logic_light.h"
#include "world/objects/tile/c_scene_object_logic_multi_switch.h"
#include "world/objects/tile/c_scene_object_logic_rotation.h"
#include "world/objects/tile/c_scene_object_logic_two_pos.h"
#include "world/objects/tile/c_scene_object_mineral_rock.h"
#include "world/objects/tile/c_scene_object_perch.h"
#include "world/objects/tile/c_scene_object_physics_dynamic.h"
#include "world/objects/tile/c_scene_object_physics_mesh_static.h"
#include "world/objects/tile/c_scene_object_physics_static.h"
#include "world/objects/tile/c_scene_object_screen.h"
#include "world/objects/tile/c_scene_object_static_mesh.h"
#include "world/objects/tile/c_scene_object_tile_marker.h"
#include "world/objects/tile/c_scene_object_tile_zone.h"
#include "world/objects/tile/c_scene_object_train_track.h"
#include "world/objects/tile/c_scene_object_volcano_marker.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{

// The three ways the base keys travel.
enum class base_path
{
    // This route calls sync_base_xml on a bare vx_xml_document. The other two go through
    // vx_archive and serialise_xml, and differ just in the archive's mode.
    tile_xml,
    archive_xml,
    binary,
};

// Writes the object's base keys on the path; XML as printed text, binary as its bytes.
std::string write_base(c_scene_object& object, base_path path)
{
    // Returns before any archive is made, so the printed document is the whole result. The `true`
    // given to the document, like the one given to the archive below, selects writing; read_base
    // passes `false`.
    if (path == base_path::tile_xml)
    {
        vx_xml_document document(true);
        object.sync_base_xml(document, document.append_element(document.root(), "item"));
        return document.print();
    }
    vx_archive archive(path == base_path::binary ? e_archive_mode::binary : e_archive_mode::xml, true);
    vx_xml_node* node = archive.child_node(archive.root(), "item");
    object.serialise_xml(archive, node);
    vx_array<std::uint8_t> out;
    // EXPECT and not ASSERT, because a fatal gtest assertion returns without a value and so
    // compiles only in a void function.
    EXPECT_TRUE(archive.copy_output(out));
    return std::string(out.begin(), out.end());
}

// Mirror of write_base: the mode and the "item" node must match the ones used for writing. A
// failed ASSERT leaves this helper only, so the calling test runs on with the object as it was
// before the call.
void read_base(c_scene_object& object, base_path path, const std::string& bytes)
{
    if (path == base_path::tile_xml)
    {
        vx_xml_document document(false);
        ASSERT_TRUE(document.parse_text(bytes));
        object.sync_base_xml(document, vx_xml_document::first_child(document.root(), "item"));
        return;
    }
    vx_archive archive(path == base_path::binary ? e_archive_mode::binary : e_archive_mode::xml, false);
    // The input has to be loaded before child_node is asked for "item", which is looked up in what
    // was loaded.
    ASSERT_TRUE(archive.load_input(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
    object.serialise_xml(archive, archive.child_node(archive.root(), "item"));
}

// Holds no state; it exists to carry the base_path, so each TEST_P below runs once per route.
class SceneObjectBaseKeys : public ::testing::TestWithParam<base_path>
{
};

TEST_P(SceneObjectBaseKeys, DefaultsWriteNothingInXmlAndEverythingInBinary)
{
    c_scene_object object;
    const std::string written = write_base(object, GetParam());
    // XML can leave a default out because its keys have names. The binary form has no names, so a
    // default still fills its place: 6 + 4 + 128 = 138 bytes for an untouched object.
    if (GetParam() == base_path::binary)
    {
        // Three empty strings (u16 lengths), the flags, the sixteen doubles.
        EXPECT_EQ(written.size(), 3u * 2u + 4u + 128u);
    }
    else
    {
        // A plain substring search, so this one line also catches parent_id and
        // purchase_interactable_id. The text is streamed into the failure message to show which
        // key slipped in.
        EXPECT_EQ(written.find("id"), std::string::npos) << written;
        EXPECT_EQ(written.find("seasonal_flags"), std::string::npos) << written;
        EXPECT_EQ(written.find("transform"), std::string::npos) << written;
    }
}

TEST_P(SceneObjectBaseKeys, TransformIsWrittenTileRelativeAndReadAsStored)
{
    c_scene_object object(vx_string("crane"));
    object.parent_id = vx_string("dock");
    object.purchase_interactable_id = vx_string("desk");
    object.seasonal_flags = 2;
    // The cell must be set before writing, because the writer subtracts it from the position. The
    // expected numbers imply a tile edge of 1000: x is 2100 - 2 * 1000 = 100, and z is -500 - (-1
    // * 1000) = 500. Height has no cell and stays 40.
    object.tile_x = 2;
    object.tile_z = -1;
    object.transform.set_rotation(vx_mat3_rotation_y(0.5f));
    object.transform.set_translation({2100.0, 40.0, -500.0});
    const std::string written = write_base(object, GetParam());

    c_scene_object back;
    read_base(back, GetParam(), written);
    EXPECT_EQ(back.id, vx_string("crane"));
    EXPECT_EQ(back.parent_id, vx_string("dock"));
    EXPECT_EQ(back.purchase_interactable_id, vx_string("desk"));
    EXPECT_EQ(back.seasonal_flags, 2u);
    EXPECT_EQ(back.transform.translation(), (vx_vec3d{100.0, 40.0, 500.0}));
    // Elements 0 to 11 hold the three axes of the matrix and must come back unchanged. The
    // translation starts at element 12 and is left out, since it differs from the source by the
    // tile offset.
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_NEAR(back.transform[i], object.transform[i], 1e-6) << i;
    }
    // The cell is the placing tile's business, not the file's.
    EXPECT_EQ(back.tile_x, 0);
}

// Runs both key tests on the three routes. The lambda gives each run a readable suffix; gtest
// needs these names to be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Paths, SceneObjectBaseKeys,
                         ::testing::Values(base_path::tile_xml, base_path::archive_xml, base_path::binary),
                         [](const ::testing::TestParamInfo<base_path>& info)
                         {
                             return info.param == base_path::tile_xml      ? std::string("TileXml")
                                    : info.param == base_path::archive_xml ? std::string("ArchiveXml")
                                                                           : std::string("Binary");
                         });

// A short binary stream is read field by field: what fits is taken and what does not keeps its old
// value. The transform counts as one field, so a part of it is not applied.
TEST(SceneObjectBaseKeysBinary, AShortStreamLeavesTheRawFieldsAsTheyWere)
{
    c_scene_object written;
    written.seasonal_flags = 1;
    // Cut to 110 of 138 bytes. The 100 bytes left for the transform are twelve whole doubles and
    // half of the thirteenth, which is the x of the translation.
    std::string bytes = write_base(written, base_path::binary);
    // The strings and the flags are there; the transform is cut.
    bytes.resize(3u * 2u + 4u + 100u);
    c_scene_object object;
    // A position that is neither the default nor the written one, so a kept value can be told from
    // a zeroed or a loaded one.
    object.transform.set_translation({7.0, 8.0, 9.0});
    read_base(object, base_path::binary, bytes);
    EXPECT_EQ(object.seasonal_flags, 1u);
    EXPECT_EQ(object.transform.translation(), (vx_vec3d{7.0, 8.0, 9.0}));
    // Nothing at all: the flags stay too.
    c_scene_object empty;
    empty.seasonal_flags = 3;
    // Six zero bytes are three string lengths of 0, after which the stream is at its end and no
    // flags can be read. The length is passed explicitly because a string literal would stop at
    // its first zero.
    read_base(empty, base_path::binary, std::string(6, '\0'));
    EXPECT_EQ(empty.seasonal_flags, 3u);
}

// An object is in season when it has no flags at all or shares at least one bit with the settings
// word. Flags 3 against word 0 share nothing and fail, while 3 against 1, 2 or 3 pass. After bit 0
// is cleared, flags 2 against word 1 give 2 & 1 = 0, which fails.
TEST(SceneObjectSeason, FlagsThreeAgainstEachSettingsWord)
{
    c_scene_object object;
    object.set_seasonal_flag(0, true);
    object.set_seasonal_flag(1, true);
    ASSERT_EQ(object.seasonal_flags, 3u);
    EXPECT_FALSE(object.in_season(0));
    EXPECT_TRUE(object.in_season(1));
    EXPECT_TRUE(object.in_season(2));
    EXPECT_TRUE(object.in_season(3));
    object.set_seasonal_flag(0, false);
    EXPECT_EQ(object.seasonal_flags, 2u);
    EXPECT_FALSE(object.in_season(1));
    // No flags means no restriction, so a default object passes even with a settings word of 0.
    EXPECT_TRUE(c_scene_object{}.in_season(0));
}

TEST(SceneObjectConstruction, ConstructAtPutsThePositionInBothTransforms)
{
    // The constructor has to fill transform_previous as well; otherwise a new object would seem to
    // have come from the origin.
    const c_scene_object object({1.0, 2.0, 3.0}, vx_string("bird"));
    EXPECT_EQ(object.id, vx_string("bird"));
    EXPECT_EQ(object.transform.translation(), (vx_vec3d{1.0, 2.0, 3.0}));
    EXPECT_EQ(object.transform_previous.translation(), (vx_vec3d{1.0, 2.0, 3.0}));
    EXPECT_TRUE(object.is_enabled);
    EXPECT_EQ(object.parent, nullptr);
}

// A container of plain objects, found in list order; it counts refused loops.
class object_list final : public c_scene_object_container
{
public:
    // The returned reference stays good while more objects are added: the vector may move its
    // unique_ptrs, but the objects themselves stay where they are on the heap. The tests rely on
    // this when they hold several references at once.
    c_scene_object& add(const std::string& id, const std::string& parent_id, const vx_vec3d& position = {})
    {
        auto& object = *objects.emplace_back(std::make_unique<c_scene_object>(vx_string(id.c_str())));
        object.parent_id = vx_string(parent_id.c_str());
        object.transform.set_translation(position);
        return object;
    }
    // Call this after the last add. Each create_runtime may ask this container for its parent, and
    // an object added later would not be found. Linking works with both pointer arguments null.
    void create_all()
    {
        for (auto& object : objects)
        {
            object->create_runtime(nullptr, nullptr, *this);
        }
    }
    // The first object of the id, through an index made again whenever the list's size changed
    // (a walk per lookup makes a long chain's links quadratic).
    c_scene_object* find_object(std::string_view id) override
    {
        // An object without a parent has an empty parent_id, so an empty id must find nothing,
        // even when some object in the list has an empty id of its own.
        if (id.empty())
        {
            return nullptr;
        }
        // A changed size is the one sign that the index is out of date. Set an object's id before
        // the first lookup, since a later rename leaves the size as it was and goes unnoticed. An
        // empty list matches the initial 0 and needs no index.
        if (m_indexed != objects.size())
        {
            m_by_id.clear();
            for (auto& object : objects)
            {
                // emplace keeps the entry already there, so with duplicate ids the first object in
                // list order wins.
                m_by_id.emplace(std::string(object->id.view()), object.get());
            }
            m_indexed = objects.size();
        }
        const auto found = m_by_id.find(std::string(id));
        return found == m_by_id.end() ? nullptr : found->second;
    }
    // Compares the numeric index field, not the string id, and walks the list each time. Returns
    // null when no object has that index.
    c_scene_object* find_object_by_id(std::int32_t index) override
    {
        for (auto& object : objects)
        {
            if (object->index == index)
            {
                return object.get();
            }
        }
        return nullptr;
    }
    // Copies the id out, so the record stays readable after the object is gone.
    void on_parent_loop(c_scene_object& object) override { loops.push_back(std::string(object.id.view())); }

    std::vector<std::unique_ptr<c_scene_object>> objects;
    std::vector<std::string> loops;

private:
    // Pointers into `objects`, which owns them. After an erase they are stale until the next
    // find_object sees the new size and builds the map again.
    std::unordered_map<std::string, c_scene_object*> m_by_id;
    std::size_t m_indexed = 0;
};

// Linking must not shift a child that was placed in world space. Its transform stays, and
// transform_local is worked out so that parent.transform * transform_local gives the same matrix
// back.
TEST(SceneObjectLinks, LinkingKeepsTheChildWhereItIs)
{
    object_list list;
    c_scene_object& parent = list.add("crane", "", {10.0, 0.0, 5.0});
    // Turned before create_all so that linking sees it. With a rotated parent the local transform
    // is more than the difference of the two positions, and a wrong multiplication order would
    // show.
    parent.transform.set_rotation(vx_mat3_rotation_y(0.7f));
    c_scene_object& child = list.add("hook", "crane", {12.0, 3.0, 4.0});
    list.create_all();
    ASSERT_EQ(child.parent, &parent);
    ASSERT_EQ(parent.children.size(), 1u);
    const vx_mat4d rebuilt = parent.transform * child.transform_local;
    for (int i = 0; i < 16; ++i)
    {
        // The small tolerance allows for rounding in the inverse and the product.
        EXPECT_NEAR(rebuilt[i], child.transform[i], 1e-12) << i;
    }
}

TEST(SceneObjectLinks, ARootMovesItsWholeTreeOnItsUpdateOnly)
{
    vx_physics_scene physics;
    object_list list;
    c_scene_object& root = list.add("root", "", {0.0, 0.0, 0.0});
    c_scene_object& a = list.add("a", "root", {1.0, 0.0, 0.0});
    c_scene_object& b = list.add("b", "a", {2.0, 0.0, 0.0});
    c_scene_object& c = list.add("c", "root", {3.0, 0.0, 0.0});
    list.create_all();

    vx_mat4d moved = root.transform;
    moved.set_translation({10.0, 0.0, 0.0});
    // Moves the root alone. The children keep their places until the root is updated, which is why
    // b is still at 2 after the next call.
    root.set_transform(physics, moved);
    // A child updated alone moves nothing; its root's update moves the tree.
    a.update(physics);
    EXPECT_EQ(b.transform.translation().x, 2.0);
    // The root moved by 10 along x and each descendant keeps its offset: a goes from 1 to 11, b
    // from 2 to 12 and c from 3 to 13. b is a grandchild, so the walk has to go deeper than the
    // direct children.
    root.update(physics);
    EXPECT_EQ(a.transform.translation().x, 11.0);
    EXPECT_EQ(b.transform.translation().x, 12.0);
    EXPECT_EQ(c.transform.translation().x, 13.0);
}

// A parent id that matches nothing is not an error: the object becomes a root and on_parent_loop
// is not called. With two objects named "dock", the child joins the one listed first.
TEST(SceneObjectLinks, UnknownParentsLeaveRootsAndDuplicateIdsLinkToTheFirst)
{
    object_list list;
    c_scene_object& first = list.add("dock", "");
    list.add("dock", "");
    c_scene_object& orphan = list.add("boat", "nowhere");
    c_scene_object& child = list.add("rope", "dock");
    list.create_all();
    EXPECT_EQ(orphan.parent, nullptr);
    EXPECT_EQ(child.parent, &first);
    EXPECT_TRUE(list.loops.empty());
}

// One closed ring of parent ids. The order of `objects` is the order of creation, and so the order
// in which the links are attempted.
struct loop_case
{
    const char* name;
    // id, parent id
    std::vector<std::pair<std::string, std::string>> objects;
};

class SceneObjectParentLoops : public ::testing::TestWithParam<loop_case>
{
};

// A ring of n objects asks for n links. Refusing exactly one breaks it and leaves n - 1 links and
// a single root: with three objects, two links stay and one object has no parent. Updating each
// object then has to end, since no path leads back to its start.
TEST_P(SceneObjectParentLoops, AreRefusedWithOneWarningAndStillUpdate)
{
    vx_physics_scene physics;
    object_list list;
    for (const auto& [id, parent] : GetParam().objects)
    {
        list.add(id, parent);
    }
    list.create_all();
    EXPECT_EQ(list.loops.size(), 1u);
    // Every object's update ends: no walk goes round.
    for (auto& object : list.objects)
    {
        object->update(physics);
    }
    int roots = 0;
    for (auto& object : list.objects)
    {
        roots += object->parent == nullptr ? 1 : 0;
    }
    EXPECT_EQ(roots, 1);
}

// Self is the shortest ring, one object naming itself. The two cases of three hold the same ring
// in opposite orders, so the outcome must not depend on which object is created first.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneObjectParentLoops,
    ::testing::Values(loop_case{"Self", {{"a", "a"}}}, loop_case{"Pair", {{"a", "b"}, {"b", "a"}}},
                      loop_case{"Three", {{"a", "b"}, {"b", "c"}, {"c", "a"}}},
                      loop_case{"ThreeListedBackwards", {{"c", "a"}, {"b", "c"}, {"a", "b"}}}),
    [](const ::testing::TestParamInfo<loop_case>& info) { return std::string(info.param.name); });

// A walk that called itself once per level would stack ten thousand calls here, so depth is tested
// as well as the result.
TEST(SceneObjectLinks, AChainTenThousandDeepMovesWhole)
{
    vx_physics_scene physics;
    object_list list;
    constexpr int depth = 10000;
    // Listed leaf first, so each link finds a parent not yet linked itself.
    for (int i = depth; i >= 1; --i)
    {
        // Piece n(i) names n(i-1) as its parent and n1 names the root, which is added last. All of
        // them start at x = 0 and differ only in height.
        list.add("n" + std::to_string(i), i == 1 ? "root" : "n" + std::to_string(i - 1),
                 {0.0, static_cast<double>(i), 0.0});
    }
    c_scene_object& root = list.add("root", "");
    list.create_all();
    vx_mat4d moved;
    moved.set_translation({5.0, 0.0, 0.0});
    root.set_transform(physics, moved);
    root.update(physics);
    for (auto& object : list.objects)
    {
        // Moving from 0 to 5 is exact in double, so equality is right here. ASSERT stops at the
        // first wrong object instead of reporting up to ten thousand.
        ASSERT_EQ(object->transform.translation().x, 5.0) << object->id.view();
    }
}

TEST(SceneObjectLinks, UnlinkingLeavesNoPointerBehind)
{
    vx_physics_scene physics;
    object_list list;
    c_scene_object& root = list.add("root", "");
    list.add("middle", "root");
    c_scene_object& leaf = list.add("leaf", "middle");
    list.create_all();
    // unlink must come before the erase, as it needs the living object to reach both sides: it
    // drops out of the root's children and clears the leaf's parent. The leaf does not pass to the
    // root but becomes a root itself.
    list.objects.at(1)->unlink();
    list.objects.erase(list.objects.begin() + 1);
    EXPECT_EQ(root.children.size(), 0u);
    EXPECT_EQ(leaf.parent, nullptr);
    // Under ASan a pointer left to the deleted object fails here.
    root.update(physics);
    leaf.update(physics);
}

// set_transform is refused as a whole, before the virtual set_position is reached, when the new
// matrix equals the current one or holds a value that is not finite. The counter tells a refused
// move from one that was applied with no visible effect.
TEST(SceneObjectTransform, EqualOrNonFiniteTransformsChangeNothing)
{
    vx_physics_scene physics;
    // Counts the moves that reach it.
    struct counting final : c_scene_object
    {
        void set_position(vx_physics_scene& p, const vx_vec3d& position) override
        {
            ++moves;
            // Passes the move on to the base class, so the object really changes and the position
            // check at the end means something.
            c_scene_object::set_position(p, position);
        }
        int moves = 0;
    } object;
    object.set_transform(physics, object.transform);
    vx_mat4d broken;
    // A single NaN in the rotation part is enough to refuse the matrix, even though its
    // translation is fine.
    broken[5] = std::numeric_limits<double>::quiet_NaN();
    object.set_transform(physics, broken);
    EXPECT_EQ(object.moves, 0);
    vx_mat4d turned;
    turned.set_rotation(vx_mat3_rotation_y(1.0f));
    turned.set_translation({1.0, 2.0, 3.0});
    object.set_transform(physics, turned);
    EXPECT_EQ(object.moves, 1);
    EXPECT_EQ(object.transform.translation(), (vx_vec3d{1.0, 2.0, 3.0}));
    // Element 0 of a rotation about y is the cosine of the angle. The angle was given as a float,
    // hence the tolerance.
    EXPECT_NEAR(object.transform[0], std::cos(1.0), 1e-6);
}

// One object of each class and the cast it alone answers.
struct cast_row
{
    const char* name;
    // Builds the object and checks its own cast on the way; answered_casts then checks that
    // nothing else answers.
    std::function<std::unique_ptr<c_scene_object>()> make;
};

// How many of the 31 casts answer, and whether `mine` is among them.
int answered_casts(c_scene_object& o)
{
    // Each result turns into a plain address while still a pointer to its own class. The
    // comparison with &o below therefore also requires the c_scene_object part to sit at the very
    // start of the derived object.
    const void* answers[] = {o.as_none_0(),
                             o.as_light_omni(),
                             o.as_light_spot(),
                             o.as_light_tube(),
                             o.as_static_mesh(),
                             o.as_edit_grid(),
                             o.as_screen(),
                             o.as_none_1(),
                             o.as_physics_mesh_static(),
                             o.as_physics_static(),
                             o.as_physics_dynamic(),
                             o.as_interactable(),
                             o.as_logic_two_pos(),
                             o.as_logic_multi_switch(),
                             o.as_logic_light(),
                             o.as_logic_rotation(),
                             o.as_logic_audio(),
                             o.as_tile_marker(),
                             o.as_tile_zone(),
                             o.as_movable(),
                             o.as_ladder(),
                             o.as_dynamic_marker(),
                             o.as_perch(),
                             o.as_fire(),
                             o.as_train_track(),
                             o.as_none_2(),
                             o.as_volcano_marker(),
                             o.as_mineral_rock(),
                             o.as_animal(),
                             o.as_character(),
                             o.as_creature()};
    int count = 0;
    for (const void* answer : answers)
    {
        if (answer != nullptr)
        {
            EXPECT_EQ(answer, static_cast<const void*>(&o));
            ++count;
        }
    }
    return count;
}

// C is the class to build and `cast` is the base class member expected to answer for it. The cast
// is called on the finished object, so the override in C is the one that runs.
template <typename C, typename Cast>
cast_row row(const char* name, Cast cast)
{
    return {name,
            [cast]() -> std::unique_ptr<c_scene_object>
            {
                auto object = std::make_unique<C>();
                EXPECT_EQ(static_cast<c_scene_object*>(((*object).*cast)()), object.get());
                return object;
            }};
}

TEST(SceneObjectCasts, EachClassAnswersOnlyItsOwn)
{
    // 24 of the 31 casts have a row. The other seven are the three as_none ones, movable, animal,
    // character and creature; they are still called for each object and must return null.
    const cast_row rows[] = {
        row<c_scene_object_light_omni>("light omni", &c_scene_object::as_light_omni),
        row<c_scene_object_light_spot>("light spot", &c_scene_object::as_light_spot),
        row<c_scene_object_light_tube>("light tube", &c_scene_object::as_light_tube),
        row<c_scene_object_static_mesh>("static mesh", &c_scene_object::as_static_mesh),
        row<c_scene_object_edit_grid>("edit grid", &c_scene_object::as_edit_grid),
        row<c_scene_object_screen>("screen", &c_scene_object::as_screen),
        row<c_scene_object_physics_mesh_static>("physics mesh", &c_scene_object::as_physics_mesh_static),
        row<c_scene_object_physics_static>("physics static", &c_scene_object::as_physics_static),
        row<c_scene_object_physics_dynamic>("physics dynamic", &c_scene_object::as_physics_dynamic),
        row<c_scene_object_interactable>("interactable", &c_scene_object::as_interactable),
        row<c_scene_object_logic_two_pos>("two pos", &c_scene_object::as_logic_two_pos),
        row<c_scene_object_logic_multi_switch>("multi switch", &c_scene_object::as_logic_multi_switch),
        row<c_scene_object_logic_light>("logic light", &c_scene_object::as_logic_light),
        row<c_scene_object_logic_rotation>("logic rotation", &c_scene_object::as_logic_rotation),
        row<c_scene_object_logic_audio>("logic audio", &c_scene_object::as_logic_audio),
        row<c_scene_object_tile_marker>("tile marker", &c_scene_object::as_tile_marker),
        row<c_scene_object_tile_zone>("tile zone", &c_scene_object::as_tile_zone),
        row<c_scene_object_ladder>("ladder", &c_scene_object::as_ladder),
        row<c_scene_object_dynamic_marker>("dynamic marker", &c_scene_object::as_dynamic_marker),
        row<c_scene_object_perch>("perch", &c_scene_object::as_perch),
        row<c_scene_object_fire>("fire", &c_scene_object::as_fire),
        row<c_scene_object_train_track>("train track", &c_scene_object::as_train_track),
        row<c_scene_object_volcano_marker>("volcano marker", &c_scene_object::as_volcano_marker),
        row<c_scene_object_mineral_rock>("mineral rock", &c_scene_object::as_mineral_rock),
    };
    for (const cast_row& r : rows)
    {
        const std::unique_ptr<c_scene_object> object = r.make();
        // make() has proved that the right cast answers, so a count of 1 means that it is the only
        // one.
        EXPECT_EQ(answered_casts(*object), 1) << r.name;
    }
    c_scene_object base;
    EXPECT_EQ(answered_casts(base), 0);
}

} // namespace
