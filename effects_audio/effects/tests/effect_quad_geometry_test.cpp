// The shared effect geometry and the ambient field: posting rule, vertex layouts, the field's
// wrap around the camera, re-creation. A real deferred manager records what is posted.

#include "effects_audio/effects/ambient_particle_field.h"
#include "effects_audio/effects/effect_quad_geometry.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "engine/platform/gpu/c_resource_manager_deferred_events.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

using vertex_event = c_resource_manager_deferred::event_update_object_geometry_vertex;
using index_event = c_resource_manager_deferred::event_update_object_geometry_index;

// A copy of one queued vertex update, so it can be read after the walk over the queue has ended.
struct posted
{
    std::uint32_t vertex_count = 0;
    std::uint32_t vertex_size = 0;
    std::vector<std::uint8_t> bytes;
};

// The vertex updates queued so far, oldest first.
std::vector<posted> vertex_updates(const c_resource_manager_deferred& manager)
{
    std::vector<posted> out;
    manager.for_each_queued(
        [&](const c_resource_manager_deferred::event& e)
        {
            // The queue also holds other kinds of event, such as index updates; the cast gives
            // null for those and they are skipped.
            if (const auto* v = dynamic_cast<const vertex_event*>(&e))
                out.push_back({v->vertex_count, v->vertex_size,
                               std::vector<std::uint8_t>(v->vertex_bytes.begin(), v->vertex_bytes.end())});
        });
    return out;
}

// Takes the position to be the first field of a vertex and steps by the posted vertex size, so it
// would still work with fields after the position. The vertex must be below vertex_count, as
// nothing here checks it.
vx_vec3 position_of(const posted& p, std::uint32_t vertex)
{
    vx_vec3 v;
    // Copied rather than cast, because a byte buffer holds no vx_vec3 object to point at.
    std::memcpy(&v, p.bytes.data() + std::size_t{vertex} * p.vertex_size, sizeof v);
    return v;
}

// The centre of quad q: the mean of its four corners.
vx_vec3 quad_centre(const posted& p, std::uint32_t q)
{
    vx_vec3 sum;
    for (std::uint32_t c = 0; c < 4; ++c)
        sum += position_of(p, 4 * q + c);
    return sum / 4.0f;
}

// The field has 512 quads: 512 x 6 = 3072 indices and 512 x 4 = 2048 vertices of three floats, 12
// bytes each.
TEST(EffectQuadGeometry, CreationWritesTheQuadPatternOnce)
{
    c_resource_manager_deferred manager;
    ambient_particle_field field;
    ambient_particle_field_create(field, &manager);
    std::vector<std::uint16_t> indices;
    manager.for_each_queued(
        [&](const c_resource_manager_deferred::event& e)
        {
            if (const auto* i = dynamic_cast<const index_event*>(&e))
            {
                indices.resize(i->index_count);
                // An index is 16 bits wide, hence two bytes each; the highest vertex, 2047, fits
                // easily.
                std::memcpy(indices.data(), i->index_bytes.data(), indices.size() * 2);
            }
        });
    ASSERT_EQ(indices.size(), 3072u);
    // Quad q uses 4q + {1, 0, 3, 3, 2, 1}, so quad 1 starts at 4 + 1 = 5. The last index of quad
    // 511 is then 4 x 511 + 1 = 2045.
    const std::vector<std::uint16_t> quad_1 = {5, 4, 7, 7, 6, 5};
    EXPECT_EQ(std::vector<std::uint16_t>(indices.begin() + 6, indices.begin() + 12), quad_1);
    EXPECT_EQ(indices.back(), 4 * 511 + 1);
    const std::vector<posted> updates = vertex_updates(manager);
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].vertex_count, 2048u);
    EXPECT_EQ(updates[0].vertex_size, 12u);
}

// All points get the same place, so every quad must be drawn at the same spot and looking at the
// first and the last one is enough.
TEST(AmbientParticleField, DrawsEachPointOnceAroundTheCamera)
{
    struct field_case
    {
        const char* name;
        vx_vec3d camera;
        double point;
        float drawn;
    };
    // c = 5, h = 2.5: the camera's cell is floor((camera + 2.5) / 5).
    const field_case cases[] = {
        {"0.9 at the origin goes down a cell", {0, 0, 0}, 0.9, -0.5f},
        {"0.3 at the origin stays", {0, 0, 0}, 0.3, 1.5f},
        {"exactly camera + h stays", {0, 0, 0}, 0.5, 2.5f},
        {"far camera", {1001, 1001, 1001}, 0.1, 1000.5f},
    };
    for (const field_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c_resource_manager_deferred manager;
        ambient_particle_field field;
        ambient_particle_field_create(field, &manager);
        for (ambient_point& p : field.points)
            p.position = {c.point, c.point, c.point};
        // Taken after creation, which queues events of its own; the build may then add just one,
        // the vertex update, and must not post the indices again.
        const std::uint32_t before = manager.queued_count();
        ambient_particle_field_build_vertices(field, &manager, c.camera, {0, 1, 0}, {1, 0, 0}, 0x11223344u);
        EXPECT_EQ(field.geometry.built, 512u);
        EXPECT_EQ(field.colour, 0x11223344u);
        ASSERT_EQ(manager.queued_count(), before + 1);
        const posted frame = vertex_updates(manager).back();
        const vx_vec3 centre = quad_centre(frame, 511);
        EXPECT_NEAR(centre.x, c.drawn, 1e-3f);
        EXPECT_NEAR(centre.z, c.drawn, 1e-3f);
        // Corners on the camera axes: -0.005 R first, then +0.005 U.
        EXPECT_NEAR(position_of(frame, 0).x, c.drawn - 0.005f, 1e-3f);
        // Floats near 1000 lie about 0.00006 apart, so the far camera needs a tolerance well above
        // that, yet one below the 0.005 offset being checked.
        EXPECT_NEAR(position_of(frame, 1).y, c.drawn + 0.005f, 1e-3f);
    }
}

TEST(AmbientParticleField, BuildsWithoutPostingWhereNothingDraws)
{
    // No manager (the dedicated server): points and counts, nothing posted.
    ambient_particle_field server;
    // Creating with a null manager still makes the points but no geometry object.
    ambient_particle_field_create(server, nullptr);
    EXPECT_EQ(server.points.size(), 512u);
    EXPECT_FALSE(server.geometry.exists());
    c_resource_manager_deferred manager;
    // A real manager is passed on purpose: whether anything is posted depends on the geometry
    // existing, not on the manager given to the build. The quads are counted either way.
    ambient_particle_field_build_vertices(server, &manager, {}, {0, 1, 0}, {1, 0, 0}, 0xFFFFFFFFu);
    EXPECT_EQ(server.geometry.built, 512u);
    EXPECT_EQ(manager.queued_count(), 0u);

    // A field without points builds nothing and posts nothing.
    ambient_particle_field empty;
    // This field never went through creation, so it has no points, and the build must cope with
    // that.
    ambient_particle_field_build_vertices(empty, &manager, {}, {0, 1, 0}, {1, 0, 0}, 0xFFFFFFFFu);
    EXPECT_EQ(empty.geometry.built, 0u);
    EXPECT_EQ(manager.queued_count(), 0u);
}

// A second creation draws new points into the storage already there, so a pointer to the array
// stays valid while the values change.
TEST(AmbientParticleField, RecreationKeepsTheArrayAndDrawsAgain)
{
    ambient_particle_field field;
    ambient_particle_field_create(field, nullptr);
    const ambient_point* storage = field.points.data();
    // Held by value, since the second creation overwrites the point in place.
    const vx_vec3d first = field.points.at(0).position;
    ambient_particle_field_create(field, nullptr);
    EXPECT_EQ(field.points.data(), storage);
    EXPECT_NE(field.points.at(0).position, first);
    for (const ambient_point& p : field.points)
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_GE(p.position[axis], 0.0);
            EXPECT_LE(p.position[axis], 1.0);
            EXPECT_LE(std::fabs(p.drift[axis]), 0.0002f);
        }
    }
}

// A tick adds the drift once and wraps each axis: 0.9999 + 0.0002 = 1.0001 becomes 0.0001, and
// 0.0001 - 0.0002 = -0.0001 becomes 0.9999.
TEST(AmbientParticleField, DriftWrapsIntoTheUnitCube)
{
    ambient_particle_field field;
    // The tick works on however many points there are, so one set by hand will do without
    // creation.
    field.points.set_count(1);
    field.points.at(0) = {{0.9999, 0.0001, 0.5}, {0.0002f, -0.0002f, 0.0f}};
    ambient_particle_field_tick(field);
    EXPECT_NEAR(field.points.at(0).position.x, 0.0001, 1e-7);
    EXPECT_NEAR(field.points.at(0).position.y, 0.9999, 1e-7);
    // A server's field is never drawn: its points stay where they were made.
    field.drawn = false;
    const vx_vec3d kept = field.points.at(0).position;
    ambient_particle_field_tick(field);
    EXPECT_EQ(field.points.at(0).position.x, kept.x);
    EXPECT_EQ(field.points.at(0).position.y, kept.y);
}

// The field ends in the inner scope while the manager lives on, the order needed here: the
// geometry's destructor queues its destroy on that manager.
TEST(EffectQuadGeometry, DestroyingTheOwnerQueuesTheGeometrysDestroy)
{
    c_resource_manager_deferred manager;
    {
        ambient_particle_field field;
        ambient_particle_field_create(field, &manager);
    }
    bool destroyed = false;
    manager.for_each_queued(
        [&](const c_resource_manager_deferred::event& e) {
            // Gathered with |= so that an event queued after the destroy can't clear the result.
            destroyed |=
                dynamic_cast<const c_resource_manager_deferred::event_destroy_object*>(&e) != nullptr;
        });
    EXPECT_TRUE(destroyed);
}

} // namespace
