// The body build and its compound physics shape in a real physics scene: children by hull and
// component box, roles, wake, release, the loading worker, and values that would not be finite.

#include "definitions/c_component_definition.h"
#include "engine/core/vx_log_output.h"
#include "engine/core/vx_worker_thread.h"
#include "engine/physics/vx_bullet.h"
#include "engine/physics/vx_physics_registry.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/bodies/tests/body_test_support.h"
#include "vehicle/bodies/vehicle_body_build_seams.h"
#include "vehicle/components/component_factory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{

using body_test::line_log;

// A type 0 definition of mass 1 with a single voxel. With `voxel_flags` 1 the voxel is solid and
// gives the hull build a piece; with 0 it gives none.
c_component_definition make_block(std::uint32_t voxel_flags = 1)
{
    c_component_definition definition;
    definition.type = 0;
    definition.mass = 1.0f;
    c_definition_voxel voxel;
    voxel.flags = voxel_flags;
    definition.voxels.push_back(voxel);
    return definition;
}

// A one-voxel component whose definition carries a box of its own (flag 0x400); its voxel is not
// solid.
c_component_definition make_boxed(const vx_vec3& min, const vx_vec3& max)
{
    c_component_definition definition = make_block(0);
    definition.type = 9;
    definition.flags = 0x400;
    definition.bb_physics_min = min;
    definition.bb_physics_max = max;
    // btBoxShape takes half extents and is centred on its own origin, so the box's offset is lost
    // here and has to come back through the child transform. For min (-0.1, 0, 0) and max (0.5,
    // 0.2, 0.1) the half is (0.3, 0.1, 0.05) and the offset (0.2, 0.1, 0.05).
    const vx_vec3 half = (max - min) * 0.5f;
    definition.physics_shape =
        vx_owned_ptr<btCollisionShape>(new btBoxShape(btVector3(half.x, half.y, half.z)));
    return definition;
}

// A snapshot of the registry's compound objects; the defaulted comparison lets a test check before
// against after in one step.
struct scene_counts
{
    std::uint32_t compounds = 0;
    std::uint32_t children = 0;
    bool operator==(const scene_counts&) const = default;
};

// Walks the registry, not the event queue, so a caller has to run `execute_events` first for
// queued additions and removals to show. Each listed object must already have its shape.
scene_counts counts_of(const vx_physics_scene& scene)
{
    scene_counts c;
    for (const auto& object : scene.registry().list<e_physics_list::compound_shapes>())
    {
        ++c.compounds;
        c.children += static_cast<std::uint32_t>(object->shape->getNumChildShapes());
    }
    return c;
}

// Stands in for the renderer: it keeps the arguments of each wake request and counts the view
// builds. Answering true from `draws_shape_view` goes with the tests that expect the body's shape
// view to be filled.
class recording_seam final : public vehicle_body_render_seam
{
public:
    void create_wake_geometry(c_scene_vehicle_body&, std::uint32_t capacity, float size) override
    {
        wakes.push_back({capacity, size});
    }
    void build_shape_view_mesh(c_scene_vehicle_body&) override { ++views; }
    [[nodiscard]] bool draws_shape_view() const override { return true; }

    std::vector<std::pair<std::uint32_t, float>> wakes;
    std::uint32_t views = 0;
};

class BodyBuild : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Events are run once before any test acts, so that the queue sizes and registry counts
        // taken later start from a world already set up.
        scene.init_world();
        scene.execute_events();
        // 77 is also the id that the tests pass to `build`, and the log lines are expected to name
        // "vehicle 77".
        body.collision_identity = {1, 77, 0};
        body.mass = 4.0f;
    }

    // Returns the component now owned by the body, or null when the body refuses it, which callers
    // catch with ASSERT_NE.
    c_scene_vehicle_component_base* add(c_component_definition& definition, const vx_vec3i& position,
                                        const vx_mat3i& turn = vx_mat3i())
    {
        std::unique_ptr<c_scene_vehicle_component_base> component =
            create_component(definition, {position, &body}, 0);
        component->orientation = turn;
        // Taken before `add_component`, which gets the unique_ptr by reference and may leave it
        // empty. The turn is set above for the same reason: the body should meet the component in
        // its final orientation.
        c_scene_vehicle_component_base* raw = component.get();
        return body.add_component(component) ? raw : nullptr;
    }

    // Runs the whole sequence: build, attach, then the scene's events, after which the compound
    // can be inspected. Null means the attach was refused or the object is of another type. It may
    // be called again once the body has been released.
    vx_physics_scene_object_compound_shape* attach(bool authority = true,
                                                   vehicle_body_render_seam* seam = nullptr)
    {
        // Fresh data for each attach, because an attach moves the hulls out of the data it is
        // given.
        load = std::make_unique<vehicle_body_load_data>();
        body.build(*load, 77);
        if (!body.attach(seam, scene, vx_mat4d(), *load, authority, &log))
        {
            return nullptr;
        }
        scene.execute_events();
        return dynamic_cast<vx_physics_scene_object_compound_shape*>(body.physics_object);
    }

    // Declared first and so destroyed last: the body and its load data go while the scene still
    // exists.
    vx_physics_scene scene;
    c_scene_vehicle_body body;
    std::unique_ptr<vehicle_body_load_data> load = std::make_unique<vehicle_body_load_data>();
    line_log log;
    c_component_definition block = make_block();
};

// One row of the table: cells to fill, and the half extents and origin expected of the single box
// child they merge into, in physics units of 0.25 per cell.
struct compound_case
{
    const char* name;
    std::vector<vx_vec3i> blocks;
    vx_vec3 half_extents;
    vx_vec3 child_at;
};

class BodyBuildCompound : public BodyBuild, public ::testing::WithParamInterface<compound_case>
{
};

TEST_P(BodyBuildCompound, PlainHullsBecomeBoxChildren)
{
    const compound_case& c = GetParam();
    for (const vx_vec3i& at : c.blocks)
    {
        ASSERT_NE(add(block, at), nullptr);
    }
    vx_physics_scene_object_compound_shape* object = attach();
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(object->shape->getNumChildShapes(), 1);
    ASSERT_EQ(object->box_children.size(), 1u);
    // Bullet keeps a box's half extents with the margin taken off; this getter adds it back,
    // giving the full size to compare.
    const btVector3 half = object->box_children.at(0)->getHalfExtentsWithMargin();
    EXPECT_NEAR(half.x(), c.half_extents.x, 1e-6);
    EXPECT_NEAR(half.y(), c.half_extents.y, 1e-6);
    EXPECT_NEAR(half.z(), c.half_extents.z, 1e-6);
    // Child origins are relative to the centre of mass, not to the body's grid. That is why the
    // block at (4, -2, 8) expects (0, 0, 0) just like the one at the origin.
    const btVector3 origin = object->shape->getChildTransform(0).getOrigin();
    EXPECT_NEAR(origin.x(), c.child_at.x, 1e-6);
    EXPECT_NEAR(origin.y(), c.child_at.y, 1e-6);
    EXPECT_NEAR(origin.z(), c.child_at.z, 1e-6);
    ASSERT_TRUE(object->body);
    // The object points into the body itself, so the body must stay in place and outlive the
    // object.
    EXPECT_EQ(object->user_data.load(), static_cast<void*>(&body.collision_identity));
    EXPECT_FLOAT_EQ(object->linear_damping, 0.1f);
    EXPECT_FLOAT_EQ(object->gravity, 10.0f);
    EXPECT_FALSE(body.attach(nullptr, scene, vx_mat4d(), *load, true, &log)) << "a second attach is refused";
    EXPECT_EQ(body.physics_object, object);
    body.release(nullptr, scene);
    scene.execute_events();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BodyBuildCompound,
    ::testing::Values(
        compound_case{"OneBlockAtTheCentreOfMass", {{0, 0, 0}}, {0.123f, 0.123f, 0.123f}, {0, 0, 0}},
        compound_case{
            "FourInARow", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {0.498f, 0.123f, 0.123f}, {0, 0, 0}},
        compound_case{"OffTheOrigin", {{4, -2, 8}}, {0.123f, 0.123f, 0.123f}, {0, 0, 0}}),
    [](const ::testing::TestParamInfo<compound_case>& info) { return info.param.name; });

TEST_F(BodyBuild, AFlaggedComponentAddsItsTurnedDefinitionBox)
{
    c_component_definition boxed = make_boxed({-0.1f, 0.0f, 0.0f}, {0.5f, 0.2f, 0.1f});
    vx_mat3i quarter_z;
    // The nine values are read column by column: x goes to +y and y to -x, so (0.2, 0.1) becomes
    // (-0.1, 0.2). The basis checks at the end confirm the same reading on Bullet's side.
    const std::int32_t turn[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    std::copy(turn, turn + 9, quarter_z.m);
    ASSERT_NE(add(block, {0, 0, 0}), nullptr);
    ASSERT_NE(add(boxed, {2, 0, 0}, quarter_z), nullptr);
    vx_physics_scene_object_compound_shape* object = attach();
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(object->shape->getNumChildShapes(), 2)
        << "one box hull (the flagged voxel is not solid) and its box";
    // Compared by address: the compound uses the definition's shape itself, not a copy, so the
    // definition has to outlive the object.
    EXPECT_EQ(object->shape->getChildShape(1), boxed.physics_shape.get()) << "the definition keeps its shape";
    const btTransform child = object->shape->getChildTransform(1);
    // R * centre + 0.25 p - centre of mass, centre (0.2, 0.1, 0.05) turned a quarter about z.
    const vx_vec3 expected = vx_vec3(-0.1f, 0.2f, 0.05f) + vx_vec3(0.5f, 0, 0) - body.centre_of_mass;
    // Before the centre of mass is taken off, the sum is (-0.1 + 0.5, 0.2, 0.05) = (0.4, 0.2,
    // 0.05). The turn applies to the box centre only, not to the component's position.
    EXPECT_NEAR(child.getOrigin().x(), expected.x, 1e-6);
    EXPECT_NEAR(child.getOrigin().y(), expected.y, 1e-6);
    EXPECT_NEAR(child.getOrigin().z(), expected.z, 1e-6);
    EXPECT_NEAR(child.getBasis()[0][1], -1.0, 1e-9);
    EXPECT_NEAR(child.getBasis()[1][0], 1.0, 1e-9);
    // `boxed` ends with this test, before the fixture does, so the compound using its shape has to
    // leave the scene here.
    body.release(nullptr, scene);
    scene.execute_events();
}

TEST_F(BodyBuild, RolesSetGroupAndMask)
{
    for (const bool authority : {true, false})
    {
        // A body of its own for each role, since a body that is already attached refuses another
        // attach.
        c_scene_vehicle_body other;
        other.mass = 1.0f;
        std::unique_ptr<c_scene_vehicle_component_base> component =
            create_component(block, {{0, 0, 0}, &other}, 0);
        ASSERT_TRUE(other.add_component(component));
        vehicle_body_load_data data;
        other.build(data, 77);
        ASSERT_TRUE(other.attach(nullptr, scene, vx_mat4d(), data, authority, &log));
        EXPECT_EQ(other.physics_object->collision_group, authority ? 0 : 128);
        EXPECT_EQ(other.physics_object->collision_mask, authority ? 0 : 32);
        // Released inside the loop because `other` dies at the end of the pass while the object
        // still points to its identity.
        other.release(nullptr, scene);
        scene.execute_events();
    }
}

TEST_F(BodyBuild, AStaticBodyGetsNoWake)
{
    ASSERT_NE(add(block, {0, 0, 0}), nullptr);
    // Offset from the first block by 3 cells in x and 4 in z, which makes the horizontal length a
    // round 5. The blocks don't touch, so they stay two separate pieces.
    ASSERT_NE(add(block, {3, 0, 4}), nullptr);
    for (const bool is_static : {true, false})
    {
        recording_seam seam;
        // Has to be set before the attach, which is where the wake is requested or left out.
        body.is_static = is_static;
        ASSERT_NE(attach(true, &seam), nullptr);
        if (is_static)
        {
            EXPECT_TRUE(seam.wakes.empty());
        }
        else
        {
            ASSERT_EQ(seam.wakes.size(), 1u);
            EXPECT_EQ(seam.wakes.at(0).first, 500u);
            // The length is taken between cell positions: sqrt(9 + 16) = 5, times 0.25 = 1.25.
            // Counting whole cells, 4 by 5, would give a larger value.
            EXPECT_FLOAT_EQ(seam.wakes.at(0).second, 1.25f) << "0.25 x the length of (3, 4)";
        }
        // The shape view is built for a static body too; only the wake depends on `is_static`.
        EXPECT_EQ(seam.views, 1u);
        EXPECT_EQ(body.shape_view.pieces.size(), 2u);
        // A box drawn with separate faces: 6 faces of 4 vertices, and 6 faces of two triangles, 36
        // indices.
        EXPECT_EQ(body.shape_view.pieces.at(0).vertices.size(), 24u);
        EXPECT_EQ(body.shape_view.pieces.at(0).indices.size(), 36u);
        body.release(nullptr, scene);
        scene.execute_events();
        // Emptied by hand so that the next pass counts only the pieces of its own attach.
        body.shape_view.pieces.destroy();
    }
}

TEST_F(BodyBuild, ReleaseLeavesTheSceneAsBeforeAttach)
{
    const scene_counts before = counts_of(scene);
    for (std::int32_t x = 0; x < 6; ++x)
    {
        // Alternating rows, (0,0), (1,1), (2,0) and so on, touch only along edges. No two share a
        // face, so the blocks don't form one straight row as in the merging tests.
        ASSERT_NE(add(block, {x, x % 2, 0}), nullptr);
    }
    c_component_definition boxed = make_boxed({0, 0, 0}, {0.2f, 0.2f, 0.2f});
    ASSERT_NE(add(boxed, {0, 5, 0}), nullptr);
    ASSERT_NE(attach(), nullptr);
    EXPECT_EQ(counts_of(scene).compounds, before.compounds + 1);
    EXPECT_GT(counts_of(scene).children, before.children);
    // The body drops its pointer at once, whereas the registry is compared only after the events
    // have run.
    body.release(nullptr, scene);
    EXPECT_EQ(body.physics_object, nullptr);
    scene.execute_events();
    EXPECT_EQ(counts_of(scene), before);
    EXPECT_NE(boxed.physics_shape.get(), nullptr) << "the definition's shape stays with it";
}

// Builds on the real loading worker.
class build_task final : public vx_thread_task
{
public:
    build_task(c_scene_vehicle_body& body_, vehicle_body_load_data& load_) : body(body_), load(load_) {}
    // The wait belongs in this destructor: once it has finished, the references and this class's
    // `run` are gone, and a worker still busy with the task would use them.
    ~build_task() override { wait_while_in_flight(); }
    void run() override { body.build(load, 77); }
    c_scene_vehicle_body& body;
    vehicle_body_load_data& load;
};

TEST_F(BodyBuild, BuildOnTheLoadingWorkerQueuesNoPhysicsCommand)
{
    for (std::int32_t x = 0; x < 4; ++x)
    {
        ASSERT_NE(add(block, {x, 0, 0}), nullptr);
    }
    // Taken before the worker starts, so any physics command queued by the build would show as a
    // difference.
    const std::uint32_t queued = scene.events().size();
    {
        // The task is declared after the worker and so destroyed before it; the explicit `wait`
        // makes the results complete before the checks below read them.
        vx_worker_thread worker("vehicle_save");
        build_task task(body, *load);
        ASSERT_TRUE(worker.post(&task));
        task.wait();
    }
    EXPECT_EQ(scene.events().size(), queued);
    EXPECT_EQ(body.physics_object, nullptr);
    EXPECT_EQ(load->hulls.pieces.size(), 1u);
    // The cells' centres lie at 0, 0.25, 0.5 and 0.75, with mean 0.375. The row spans -0.125 to
    // 0.875, which about that mean is -0.5 to 0.5; these bounds use whole cells, without the 0.002
    // taken off the collision box.
    EXPECT_NEAR(body.centre_of_mass.x, 0.375f, 1e-6);
    EXPECT_NEAR(body.bounds_about_centre_of_mass.min.x, -0.5, 1e-6);
    EXPECT_NEAR(body.bounds_about_centre_of_mass.max.x, 0.5, 1e-6);
}

// The compound as Bullet holds it: per child its shape, origin and (a box) half extents; and the
// shape view drawn beside it.
struct compound_summary
{
    struct child
    {
        int shape_type = 0;
        btVector3 origin;
        btVector3 half;
        // Set only where the child is the definition's own shape and null otherwise, so that the
        // addresses of shapes made for one attach can't make two summaries differ.
        const btCollisionShape* definition_shape = nullptr;
        bool operator==(const child&) const = default;
    };
    std::vector<child> children;
    std::vector<std::size_t> view_vertices;
    bool operator==(const compound_summary&) const = default;
};

// Children are listed in the compound's order and the vectors compare element by element, so two
// compounds are equal only when their children also come in the same order.
compound_summary summary_of(const vx_physics_scene_object_compound_shape& object,
                            const c_scene_vehicle_body& body, const btCollisionShape* definition_shape)
{
    compound_summary summary;
    for (int i = 0; i < object.shape->getNumChildShapes(); ++i)
    {
        const btCollisionShape* shape = object.shape->getChildShape(i);
        compound_summary::child child;
        child.shape_type = shape->getShapeType();
        child.origin = object.shape->getChildTransform(i).getOrigin();
        if (const auto* box = dynamic_cast<const btBoxShape*>(shape))
            child.half = box->getHalfExtentsWithMargin();
        child.definition_shape = shape == definition_shape ? shape : nullptr;
        summary.children.push_back(child);
    }
    for (const auto& piece : body.shape_view.pieces)
        summary.view_vertices.push_back(piece.vertices.size());
    return summary;
}

// Prepares the children on the real loading worker.
class prepare_task final : public vx_thread_task
{
public:
    // The body is const here: preparing reads the body and puts its result into the load data,
    // which is where the attach later finds it.
    prepare_task(const c_scene_vehicle_body& body_, vehicle_body_load_data& load_) : body(body_), load(load_)
    {
    }
    ~prepare_task() override { wait_while_in_flight(); }
    void run() override { body.prepare_physics_children(load); }
    const c_scene_vehicle_body& body;
    vehicle_body_load_data& load;
};

// Children made on the loading worker give the attach the compound it would have made itself
// (blocks, a cut block's hull, a component's own box), with the same shape view.
TEST_F(BodyBuild, ChildrenPreparedOnTheLoadingWorkerMakeTheSameCompound)
{
    c_component_definition wedge = make_block();
    // A voxel of this shape is not a plain box, so its piece needs a convex hull. It is the one
    // child here that the object must own as a hull.
    wedge.voxels.at(0).physics_shape = 1;
    c_component_definition boxed = make_boxed({0, 0, 0}, {0.2f, 0.2f, 0.2f});
    for (std::int32_t x = 0; x < 3; ++x)
    {
        ASSERT_NE(add(block, {x, 0, 0}), nullptr);
    }
    ASSERT_NE(add(block, {0, 2, 1}), nullptr);
    ASSERT_NE(add(wedge, {0, 1, 0}), nullptr);
    ASSERT_NE(add(boxed, {3, 3, 0}), nullptr);

    std::vector<compound_summary> summaries;
    for (const bool prepared : {false, true})
    {
        SCOPED_TRACE(prepared ? "prepared" : "made at attach");
        // Built anew in both passes, because attaching empties the hulls and takes the children; a
        // second attach from used data would compare nothing.
        load = std::make_unique<vehicle_body_load_data>();
        body.build(*load, 77);
        // Measured after the build, so the check below covers the preparation alone.
        const std::uint32_t queued = scene.events().size();
        // The only difference between the passes: without it the attach finds no children and
        // makes them itself.
        if (prepared)
        {
            vx_worker_thread worker("vehicle_save");
            prepare_task task(body, *load);
            ASSERT_TRUE(worker.post(&task));
            task.wait();
            ASSERT_TRUE(load->children);
            EXPECT_EQ(load->children->child_count(), 4) << "the row, the lone block, the hull, the own box";
            EXPECT_EQ(scene.events().size(), queued) << "nothing for the physics scene yet";
        }
        recording_seam seam;
        ASSERT_TRUE(body.attach(&seam, scene, vx_mat4d(), *load, true, &log));
        scene.execute_events();
        auto* object = dynamic_cast<vx_physics_scene_object_compound_shape*>(body.physics_object);
        ASSERT_NE(object, nullptr);
        ASSERT_TRUE(object->body);
        EXPECT_FALSE(load->children) << "the attach took the prepared children";
        for (const c_vehicle_convex_piece& piece : load->hulls.pieces)
            EXPECT_FALSE(piece.hull) << "each hull moved into the object";
        // One of four children: the two boxes are not counted here and the component's own box
        // stays with its definition.
        EXPECT_EQ(object->owned_children.size(), 1u) << "the object owns the hull";
        summaries.push_back(summary_of(*object, body, boxed.physics_shape.get()));
        body.release(nullptr, scene);
        scene.execute_events();
        body.shape_view.pieces.destroy();
    }
    // Checked before the comparison, since two empty summaries would be equal as well.
    ASSERT_EQ(summaries.at(0).children.size(), 4u);
    EXPECT_EQ(summaries.at(0).view_vertices.size(), 3u) << "a view per piece, none for the own box";
    EXPECT_TRUE(summaries.at(0) == summaries.at(1));
}

TEST_F(BodyBuild, NothingNonFiniteReachesThePhysicsScene)
{
    ASSERT_NE(add(block, {0, 0, 0}), nullptr);
    // Built once and used for all three attaches; a refused attach leaves the body unattached, so
    // the next one is tried on its merits.
    body.build(*load, 77);
    const scene_counts before = counts_of(scene);
    const std::uint32_t queued = scene.events().size();
    vx_mat4d broken;
    // Each attempt has a single bad value, first in the world matrix, then in the body's local
    // transform, then in its mass.
    broken.m[13] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(body.attach(nullptr, scene, broken, *load, true, &log));
    body.local_transform.m[0] = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(body.attach(nullptr, scene, vx_mat4d(), *load, true, &log));
    // Restored before the mass is spoilt; otherwise the third refusal could still come from the
    // transform.
    body.local_transform = vx_mat4();
    body.mass = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(body.attach(nullptr, scene, vx_mat4d(), *load, true, &log));
    EXPECT_EQ(body.physics_object, nullptr);
    // Checked before the events run: the refusals must come before anything is queued, not be
    // undone afterwards.
    EXPECT_EQ(scene.events().size(), queued);
    scene.execute_events();
    EXPECT_EQ(counts_of(scene), before);
    ASSERT_EQ(log.lines.size(), 3u);
    EXPECT_NE(log.lines.at(0).find("vehicle 77"), std::string::npos) << log.lines.at(0);
}

TEST_F(BodyBuild, AMovingBodyOfNoMassIsBuiltWithOneKilogram)
{
    ASSERT_NE(add(block, {0, 0, 0}), nullptr);
    body.mass = 0.0f;
    vx_physics_scene_object_compound_shape* moving = attach();
    ASSERT_NE(moving, nullptr);
    // Bullet treats mass 0 as immovable, so a moving body needs a positive mass. The replacement
    // is reported in one log line.
    EXPECT_FLOAT_EQ(moving->mass, 1.0f);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines.at(0).find("vehicle 77"), std::string::npos);
    body.release(nullptr, scene);
    scene.execute_events();

    // The same massless body, now static: 0 is the right mass for it, so the log must still hold
    // just the one line from the first attach.
    body.is_static = true;
    vx_physics_scene_object_compound_shape* fixed = attach();
    ASSERT_NE(fixed, nullptr);
    EXPECT_FLOAT_EQ(fixed->mass, 0.0f) << "a static main body keeps mass 0";
    EXPECT_EQ(log.lines.size(), 1u);
    body.release(nullptr, scene);
    scene.execute_events();
}

} // namespace
