// The collector's ropes and vehicles row on small fixtures: one ready vehicle of one or two bodies
// with hull chunks, a lamp and a wake, drawn through a recording body drawing that hands out
// volumes and component requests; a rope tied to a hook.

#include "definitions/c_component_definition.h"
#include "engine/core/math/vx_mat.h"
#include "game/states/c_game_render_assets.h"
#include "render/collector/collect_vehicles.h"
#include "render/collector/render_collect_scene.h"
#include "vehicle/components/c_scene_vehicle_component_composite.h"
#include "vehicle/components/c_scene_vehicle_component_light.h"
#include "vehicle/components/c_scene_vehicle_component_rope_hook.h"
#include "world/objects/ropes/rope_record.h"
#include "world/scene/c_scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{

// The result is a pure translation: the rotation part stays as the default constructor leaves it,
// which is the identity. Expected values can therefore be worked out by adding coordinates.
vx_mat4d placed_at(double x, double y, double z)
{
    vx_mat4d m;
    m.set_translation({x, y, z});
    return m;
}

// A body drawing with the volumes, merged mesh and component requests a test gives it; it counts
// its calls and the near flags it was asked with.
class recording_drawing final : public render_body_drawing
{
public:
    // With merged left null the collector draws the hull chunks. A test that wants the merged mesh
    // sets this pointer and also passes the merged-mesh view flag.
    [[nodiscard]] const c_resource_handle* merged_mesh(const c_scene_vehicle_body&) const override
    {
        return merged;
    }
    [[nodiscard]] std::span<const render_water_volume>
    water_volumes(const c_scene_vehicle_body&) const override
    {
        return volumes;
    }
    void draw_components(c_scene_vehicle_body&, render_batch_arrays& arrays, const vx_mat4d& transform,
                         const vx_mat4d& transform_prev, bool near, render_rgba8 colour) const override
    {
        // The overrides are const, so the call is recorded in a mutable member. The length of
        // near_flags doubles as the number of bodies that were asked for their components.
        near_flags.push_back(near);
        EXPECT_EQ(colour, render_no_color) << "components are drawn in white";
        // One visible and one infrared light are handed out on each call, whatever the view.
        // Dropping the infrared one is left to the collector, so a test can see the filter work by
        // counting lights.
        for (const bool infrared : {false, true})
            arrays.omni_lights.push_back({transform.translation(),
                                          transform_prev.translation(),
                                          {1.0f, 0.5f, 0.25f},
                                          6.0f,
                                          true,
                                          infrared});
        // The collected entry is expected to carry these values on: showing as flag 1, mode 2 as
        // cull_front 1, and value 0.5 unchanged.
        render_monitor_request& monitor = arrays.monitors.push_back({});
        monitor.transform = transform;
        monitor.showing = true;
        monitor.mode = 2;
        monitor.value = 0.5f;
        for (const bool infrared : {false, true})
        {
            // As with the lights, one laser is visible and one infrared, so a body gives one
            // additive mesh for its lasers in a plain view and two under night vision.
            render_laser_request& laser = arrays.lasers.push_back({});
            laser.transform = transform;
            laser.length = 80.0f;
            laser.infrared = infrared;
        }
        for (const std::int32_t layer : items)
        {
            c_render_mesh_item& item = arrays.draw_items.push_back({});
            item.geometry_handle = item_geometry;
            item.layer = layer;
            // Only the layer 0 item is marked damaged. It yields both an opaque entry and a damage
            // overlay, which is why a body with such an item counts two damaged meshes: its damage
            // chunk and this overlay.
            item.damaged = layer == 0 ? 1 : 0;
            item.transform = transform;
            item.transform_prev = transform_prev;
        }
    }
    void add_link_draw_items(const c_scene_vehicle&, render_batch_arrays& arrays, const vx_mat4d& transform,
                             const vx_mat4d& transform_prev) const override
    {
        // The count runs on over successive collections in one test, so it has to be checked
        // before the next collect_vehicles call.
        ++link_calls;
        arrays.draw_items.push_back(render_link_draw_item(line, transform, transform_prev));
    }

    // The mesh pointers here are borrowed from the fixture's handles. Tests compare these
    // addresses with the queue's entries, so an entry must refer to the very same handle, not
    // merely to the same geometry.
    const c_resource_handle* merged = nullptr;
    std::vector<render_water_volume> volumes;
    std::vector<std::int32_t> items;
    const c_resource_handle* item_geometry = nullptr;
    const c_resource_handle* line = nullptr;
    mutable std::vector<bool> near_flags;
    mutable std::uint32_t link_calls = 0;
};

class CollectVehicles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // All handles share the one geometry object, so comparing objects could not tell hull from
        // glass or line. What distinguishes them is the address of the handle.
        for (c_resource_handle* handle :
             {&hull, &glass, &glow, &damage, &merged, &volume, &line, &item, &rope_line})
            handle->object = &geometry;
        auto* laser = new c_resource_mesh(vx_string("fx_laser"));
        laser->parts.set_count(1);
        laser->parts.at(0).geometry.object = new c_resource_object_geometry;
        // The beam mesh is 8 long in y, which is where the laser's scale of 0.125 per metre comes
        // from: a length of 80 gives a scale of 10, and 8 x 10 is 80 again.
        laser->parts.at(0).bounds = {{-0.1, 0.0, -0.1}, {0.1, 8.0, 0.1}};
        assets.mesh_fx_laser.reset_new(laser);
        inputs.assets = &assets;
        // The camera stands at a height of 10. A vehicle placed at that height with z 0 is exactly
        // its x away, which the distance test relies on.
        inputs.camera_position = {0.0, 10.0, 0.0};
        inputs.camera.transform.set_translation(inputs.camera_position);
        // No battery is set up on the test vehicles, so the lamps get their supply from this
        // setting. With it off, a lamp that is switched on gives no light.
        scene->vehicle_services.settings.infinite_batteries = true;
        lamp_definition.light_type = 0;
        lamp_definition.light_range = 20.0f;
        lamp_definition.light_intensity = 2.0f;
        lamp_definition.light_color = {1.0f, 0.5f, 0.25f};
        drawing.line = &line;
        drawing.item_geometry = &item;
    }

    void TearDown() override
    {
        // The scene is static and outlives the fixture, while the geometry is a fixture member.
        // The chunk handles are emptied and the entries destroyed here, before that geometry goes
        // out of existence and before the next test fills the scene again.
        for (vx_owned_ptr<vehicle_local_entry>& entry : scene->vehicles.entries)
        {
            for (vx_owned_ptr<c_scene_vehicle_body>& body : entry->vehicle->bodies)
            {
                for (c_vehicle_render_chunk_list* map : {&body->block_chunks.map, &body->damage_chunks.map})
                {
                    for (c_vehicle_render_chunk& chunk : map->chunks)
                        for (c_vehicle_render_chunk_item& piece : chunk.items)
                            for (c_resource_handle& handle : piece.geometry)
                                handle.clear();
                }
            }
        }
        scene->vehicles.entries.destroy();
        // The setting lives in the shared scene, so it is put back rather than carried over into
        // the next test.
        scene->vehicle_services.settings.infinite_batteries = false;
        for (c_resource_handle* handle :
             {&hull, &glass, &glow, &damage, &merged, &volume, &line, &item, &rope_line})
            handle->clear();
    }

    // A shown, ready vehicle at the position, with one body holding a hull chunk (glass and
    // emissive parts), a damage chunk, a lit lamp and a wake trail.
    c_scene_vehicle& add_vehicle(const vx_vec3d& position, std::uint32_t body_count = 1)
    {
        // The returned vehicle reference points into storage owned by the entry. It holds until
        // the scene's entries are destroyed, which the distance test does at the start of each
        // row.
        vx_owned_ptr<vehicle_local_entry>& entry =
            scene->vehicles.entries.push_back(vx_make_owned<vehicle_local_entry>());
        // Both this state and the render flag on the next line are needed for the vehicle to be
        // collected.
        entry->state = vehicle_state_ready;
        entry->is_render_vehicle = 1;
        entry->vehicle = vx_make_owned<c_scene_vehicle>(placed_at(position.x, position.y, position.z));
        c_scene_vehicle& vehicle = *entry->vehicle;
        // The vehicle appears to have moved 1 m along x since the last frame: one placed at x 20
        // has its previous place at 19. The motion checks for hulls, link lines and ropes all
        // build on this step.
        vehicle.previous_transform = placed_at(position.x - 1.0, position.y, position.z);
        for (std::uint32_t i = 0; i < body_count; ++i)
            add_body(vehicle, static_cast<std::int32_t>(i + 1));
        return vehicle;
    }

    // Adds one of everything a body can show without component requests. With one body the
    // expected counts are one opaque, one glass, one additive and one damaged mesh, one wake batch
    // and one lamp light.
    void add_body(c_scene_vehicle& vehicle, std::int32_t id)
    {
        c_scene_vehicle_body& body = vehicle.add_body(id);
        body.vehicle = &vehicle;
        body.voxel_bounds = {{-1.0, -1.0, -1.0}, {1.0, 1.0, 1.0}};
        c_vehicle_render_chunk_item& piece = body.block_chunks.map.find_or_add({0, 0, 0}).add_item();
        // The slot decides the list: geometry 0 goes to the opaque meshes, 1 to the glass and 2 to
        // the additive ones. The damage chunk below uses slot 0 of its own map.
        piece.geometry[0].object = hull.object;
        piece.geometry[1].object = glass.object;
        piece.geometry[2].object = glow.object;
        // The box starts at the chunk's origin, so its placed minimum equals the body's position,
        // such as x 20 for a vehicle at 20.
        piece.bounds = {{0.0, 0.0, 0.0}, {2.0, 1.0, 3.0}};
        body.damage_chunks.map.find_or_add({0, 0, 0}).add_item().geometry[0].object = damage.object;
        wake_trail_size(body.trail, 500, 10.0f);
        body.trail.geometry.handle.object = &geometry;
        auto lamp = vx_make_owned<c_scene_vehicle_component_light>();
        // The definition is shared by all fixture lamps and not owned by them. A test that changed
        // it would change the lamp of each body.
        lamp->definition = &lamp_definition;
        lamp->body = &body;
        lamp->is_on = true;
        // The move empties the local pointer, so the lamp has to be fully set up before this line.
        // Tests reach it afterwards through the body's components.
        body.components.push_back(std::move(lamp));
    }

    // Starts a fresh queue and context for each collection, so counts do not add up between calls.
    // References into the previous queue are dead once this returns. The vehicles are not reset: a
    // collection that steps previous transforms leaves them stepped for the next.
    render_collect_context& begin(std::uint32_t flags = view_flag_world | view_flag_vehicles)
    {
        queue = std::make_unique<c_render_queue>();
        queue->view_flags = flags;
        // The context refers to the queue, so the queue and its view flags must be in place first.
        ctx = std::make_unique<render_collect_context>(inputs, *scene, *queue);
        render_collect_frame_values(*ctx);
        render_collect_frame_parameters(*ctx);
        return *ctx;
    }

    // One scene serves all tests of the fixture, so a test starts from an empty scene only because
    // the previous TearDown destroyed the entries.
    static inline std::unique_ptr<c_scene> scene = std::make_unique<c_scene>(c_scene::without_workers);
    c_resource_object_geometry geometry;
    c_resource_handle hull, glass, glow, damage, merged, volume, line, item, rope_line;
    c_component_definition lamp_definition;
    c_game_render_assets assets;
    render_collect_inputs inputs;
    recording_drawing drawing;
    // Members are destroyed in reverse order, so the context declared after the queue goes first
    // and does not outlive what it refers to.
    std::unique_ptr<c_render_queue> queue;
    std::unique_ptr<render_collect_context> ctx;
};

TEST_F(CollectVehicles, ABodyBeyond750MetresKeepsItsHullVolumesWakesAndLampsButNoComponentRequests)
{
    drawing.volumes.push_back({render_water_volume::e_kind::stencil, &volume, {{-1, -1, -1}, {1, 1, 1}}});
    struct row
    {
        double distance;
        bool requests;
        bool near;
    };
    // The distances lie on either side of two limits: between 149 and 151 the near flag drops, and
    // between 749 and 751 the component requests stop. The exact behaviour at 150 and 750 is not
    // pinned down.
    for (const row& r : {row{100.0, true, true}, row{149.0, true, true}, row{151.0, true, false},
                         row{749.0, true, false}, row{751.0, false, false}, row{800.0, false, false}})
    {
        SCOPED_TRACE(r.distance);
        // The vehicle of the previous row must go, or its hull, volume and wake would be counted
        // too.
        scene->vehicles.entries.destroy();
        add_vehicle({r.distance, 10.0, 0.0});
        drawing.near_flags.clear();
        collect_vehicles(begin(), drawing);
        EXPECT_EQ(queue->opaque_meshes_late.size(), 1u) << "the hull chunk";
        EXPECT_EQ(queue->stencil_volumes.size(), 1u);
        EXPECT_EQ(queue->foam_particle_batches.size(), 1u) << "the wake trail";
        // This has to be an ASSERT, because the element access below it would be invalid on an
        // empty list.
        ASSERT_EQ(drawing.near_flags.size(), r.requests ? 1u : 0u);
        if (r.requests)
            EXPECT_EQ(drawing.near_flags.at(0), r.near);
        EXPECT_EQ(queue->monitor_screens.size(), r.requests ? 1u : 0u);
        // The lamp lights at any distance; the component request's light only near.
        EXPECT_EQ(queue->omni_lights.size(), r.requests ? 2u : 1u);
    }
}

TEST_F(CollectVehicles, UnderWaterNoStencilStencilOnlyOrHeightVolumeIsCollected)
{
    using kind = render_water_volume::e_kind;
    const vx_aabbd box{{-1.0, -2.0, -1.0}, {1.0, 2.0, 1.0}};
    // Two entries end as stencil volumes, the stencil kind and the compartment whose flag is
    // false, while the flagged compartment is stencil only. The last has no geometry and adds
    // nothing. A NaN fill compares false with any number, so it is dropped by a test for more than
    // 0.01 but would slip past one that skips 0.01 or less.
    drawing.volumes = {
        {kind::stencil, &volume, box},
        {kind::compartment, &volume, box, false},
        {kind::compartment, &volume, box, true},
        {kind::water_level, &volume, box, false, 1.0f, 3.0f, 0.25f},
        {kind::water_level, &volume, box, false, 1.0f, 3.0f, 0.005f},
        {kind::water_level, &volume, box, false, 1.0f, 3.0f, std::nanf("")},
        {kind::stencil, nullptr, box},
    };
    add_vehicle({20.0, 0.0, 0.0});
    collect_vehicles(begin(), drawing);
    EXPECT_EQ(queue->stencil_volumes.size(), 2u) << "the body's and the plain compartment's";
    EXPECT_EQ(queue->stencil_only_volumes.size(), 1u);
    ASSERT_EQ(queue->height_volumes.size(), 1u) << "fills of 0.01 or less, and not a number, add none";
    // The fill level replaces the top of the box: 1 + (3 - 1) x 0.25 is 1.5, where the box itself
    // reached 2. The vehicle stands at height 0, so no offset is added.
    EXPECT_EQ(queue->height_volumes.at(0).bounds.max.y, 1.5) << "lerp(1, 3, 0.25)";

    // The first collection showed that these same volumes are collected above water, so the empty
    // lists below can be put down to this flag alone.
    inputs.camera_under_water = true;
    collect_vehicles(begin(), drawing);
    EXPECT_TRUE(queue->stencil_volumes.empty());
    EXPECT_TRUE(queue->stencil_only_volumes.empty());
    EXPECT_TRUE(queue->height_volumes.empty());
    EXPECT_EQ(queue->opaque_meshes_late.size(), 1u) << "the hull still shows";
}

TEST_F(CollectVehicles, HullChunksGiveGlassAndGlowOrTheMergedMeshAndDamageChunks)
{
    c_scene_vehicle& vehicle = add_vehicle({20.0, 0.0, 0.0});
    collect_vehicles(begin(), render_body_drawing_client());
    ASSERT_EQ(queue->opaque_meshes_late.size(), 1u);
    const c_render_queue::mesh_entry& hull_entry = queue->opaque_meshes_late.at(0);
    EXPECT_EQ(hull_entry.geometry,
              &vehicle.bodies.at(0)->block_chunks.map.chunks.at(0).items.at(0).geometry[0]);
    EXPECT_EQ(hull_entry.bounds.min.x, 20.0) << "the chunk's box placed by the body";
    EXPECT_EQ(hull_entry.transform_prev, queue->relative_transform(placed_at(19.0, 0.0, 0.0)));
    // The hull is the one caster: the chunk's glass and glow parts and the damage chunk cast no
    // shadow.
    EXPECT_EQ(queue->shadow_casters.size(), 1u);
    ASSERT_EQ(queue->glass_meshes.size(), 1u);
    EXPECT_EQ(queue->glass_meshes.at(0).override_color[0], render_glass_colour);
    ASSERT_EQ(queue->additive_meshes.size(), 1u);
    EXPECT_EQ(queue->additive_meshes.at(0).intensity, 5.0f);
    EXPECT_EQ(queue->additive_meshes.at(0).is_force_color, 1u);
    EXPECT_EQ(queue->damaged_meshes.size(), 1u);
    EXPECT_EQ(queue->monitor_screens.size(), 0u) << "the stand-in drawing asks its components for nothing";

    // The handle and the view flag are set together. Glass and damage chunks vanish along with the
    // hull chunks, since the merged mesh stands in for all of them.
    drawing.merged = &merged;
    collect_vehicles(begin(view_flag_world | view_flag_vehicles | view_flag_merged_vehicle_meshes), drawing);
    ASSERT_EQ(queue->opaque_meshes_late.size(), 1u) << "the merged mesh in place of the chunks";
    EXPECT_EQ(queue->opaque_meshes_late.at(0).geometry, &merged);
    EXPECT_TRUE(queue->glass_meshes.empty());
    EXPECT_TRUE(queue->damaged_meshes.empty());
}

TEST_F(CollectVehicles, PreviousTransformsStepUnlessTheViewIsFrozen)
{
    c_scene_vehicle& vehicle = add_vehicle({20.0, 0.0, 0.0});
    c_scene_vehicle_body& body = *vehicle.bodies.at(0);
    body.local_transform = vx_mat4_from_mat4d(placed_at(0.0, 1.0, 0.0));
    // The frozen collection has to come first. An unfrozen one would step the previous transforms
    // and leave no difference to observe.
    collect_vehicles(begin(view_flag_world | view_flag_vehicles | view_flag_frozen), drawing);
    EXPECT_EQ(vehicle.previous_transform, placed_at(19.0, 0.0, 0.0));
    EXPECT_NE(body.previous_local_transform, body.local_transform);

    collect_vehicles(begin(), drawing);
    // The body's previous local transform is still the identity, so the previous place is (19, 0,
    // 0) while the current one is (20, 0, 0) moved up by (0, 1, 0). The entry must take its
    // previous place before the step overwrites it.
    EXPECT_EQ(queue->opaque_meshes_late.at(0).transform_prev,
              queue->relative_transform(placed_at(19.0, 0.0, 0.0)))
        << "P = previous vehicle x previous body";
    EXPECT_EQ(queue->opaque_meshes_late.at(0).transform,
              queue->relative_transform(placed_at(20.0, 1.0, 0.0)));
    EXPECT_EQ(vehicle.previous_transform, vehicle.transform);
    EXPECT_EQ(body.previous_local_transform, body.local_transform);
}

TEST_F(CollectVehicles, OnlyShownReadyVehiclesWithTheWorldAndVehiclesFlagsAreCollected)
{
    add_vehicle({20.0, 0.0, 0.0});
    collect_vehicles(begin(view_flag_world), drawing);
    EXPECT_TRUE(queue->opaque_meshes_late.empty()) << "no vehicles flag";
    collect_vehicles(begin(view_flag_vehicles), drawing);
    EXPECT_TRUE(queue->opaque_meshes_late.empty()) << "no world flag";

    vehicle_local_entry& entry = *scene->vehicles.entries.at(0);
    entry.is_render_vehicle = 0;
    collect_vehicles(begin(), drawing);
    EXPECT_TRUE(queue->opaque_meshes_late.empty()) << "hidden";
    // The vehicle is shown again before its state changes, so that the loading state is the one
    // remaining reason for it to be left out.
    entry.is_render_vehicle = 1;
    entry.state = vehicle_state_loading;
    collect_vehicles(begin(), drawing);
    EXPECT_TRUE(queue->opaque_meshes_late.empty()) << "not ready";
}

TEST_F(CollectVehicles, ComponentRequestsGoToTheirListsWithInfraredOnlyUnderNightVision)
{
    // Of the six items a body gives, the counts below take in four: one opaque, one glass, one
    // additive and one animated. The other two add to none of these lists.
    drawing.items = {0, 1, 2, 3, 4, -1};
    add_vehicle({20.0, 0.0, 0.0}, 2);
    collect_vehicles(begin(), drawing);
    EXPECT_EQ(drawing.link_calls, 1u) << "the first body in reach adds the vehicle's link lines";
    // Per body: one visible omni request, the lamp; the infrared light and laser are left out.
    EXPECT_EQ(queue->omni_lights.size(), 4u);
    ASSERT_EQ(queue->monitor_screens.size(), 2u);
    EXPECT_EQ(queue->monitor_screens.at(0).flag, 1u);
    EXPECT_EQ(queue->monitor_screens.at(0).cull_front, 1u) << "the mode byte";
    EXPECT_EQ(queue->monitor_screens.at(0).value, 0.5f);
    // Per body: the hull's glow, the laser and the additive item.
    ASSERT_EQ(queue->additive_meshes.size(), 6u);
    // Per body: the hull chunk and the opaque item; its damage overlay beside the damage chunk.
    EXPECT_EQ(queue->opaque_meshes_late.size(), 4u);
    EXPECT_EQ(queue->damaged_meshes.size(), 4u);
    EXPECT_EQ(queue->glass_meshes.size(), 4u);
    ASSERT_EQ(queue->animated_vertex_meshes.size(), 3u) << "two items of layer 3 and one link line";
    // Shadows: the hull and the opaque and glass items of each body.
    EXPECT_EQ(queue->shadow_casters.size(), 6u);

    // Night vision lets the infrared requests through. Each of the two bodies gains one light and
    // one laser, so lights go from 4 to 6 and additive meshes from 6 to 8.
    collect_vehicles(begin(view_flag_world | view_flag_vehicles | view_flag_night_vision), drawing);
    EXPECT_EQ(queue->omni_lights.size(), 6u);
    EXPECT_EQ(queue->additive_meshes.size(), 8u);
    const c_render_queue::omni_light_entry& light = queue->omni_lights.at(0);
    EXPECT_EQ(light.color, (vx_vec3{10.0f, 5.0f, 2.5f})) << "x the night-vision gain";
    EXPECT_EQ(light.material_values[0], queue->scene_values.fog_density);
    EXPECT_EQ(light.material_values[1], queue->scene_values.fog_density) << "the fog density as both terms";
}

TEST_F(CollectVehicles, TheLaserIsStretchedAlongItsBeamAndTheLinkLineShiftsByTheVehiclesMotion)
{
    add_vehicle({20.0, 0.0, 0.0});
    collect_vehicles(begin(), drawing);
    const c_render_queue::mesh_entry* laser = nullptr;
    // The hull's glow is in the same list, so the laser is picked out by the address of its mesh
    // part.
    for (const c_render_queue::mesh_entry& entry : queue->additive_meshes)
        laser = entry.geometry == &assets.mesh_fx_laser->parts.at(0).geometry ? &entry : laser;
    ASSERT_NE(laser, nullptr);
    EXPECT_FLOAT_EQ(laser->transform.m[5], 10.0f) << "length 80 x 0.125 along y";
    EXPECT_FLOAT_EQ(laser->bounds.max.y - laser->bounds.min.y, 80.0);
    EXPECT_FLOAT_EQ(laser->intensity, 1.0f + 4.0f * queue->scene_values.fog_density);

    ASSERT_EQ(queue->animated_vertex_meshes.size(), 1u);
    const c_render_queue::mesh_entry& link = queue->animated_vertex_meshes.at(0);
    // The line's transform is the identity, not the vehicle's place. Its previous transform holds
    // just the vehicle's motion, 19 - 20 = -1 along x.
    EXPECT_EQ(link.transform, queue->relative_transform(vx_mat4d()));
    EXPECT_EQ(link.transform_prev, queue->relative_transform(placed_at(-1.0, 0.0, 0.0)));
}

// The client's drawing draws a line for each rope network holding one, once for the vehicle
// however many bodies it has; electric networks and rope networks without a line draw none.
TEST_F(CollectVehicles, TheClientDrawsTheLinesOfItsRopeNetworksOnce)
{
    c_scene_vehicle& vehicle = add_vehicle({20.0, 0.0, 0.0}, 2);
    // Networks 0 and 2 get a line and network 1 does not, so the checks below also show that an
    // empty network is skipped without ending the walk. Two lines rather than four show that the
    // second body adds none.
    for (const bool with_line : {true, false, true})
    {
        c_vehicle_link_network& network =
            *vehicle.networks.rope_networks.push_back(vx_make_owned<c_vehicle_link_network>());
        if (with_line)
            network.line_geometry.object = &geometry;
    }
    vehicle.networks.electric_networks.push_back(vx_make_owned<c_vehicle_link_network>())
        ->line_geometry.object = &geometry;
    collect_vehicles(begin(), render_body_drawing_client());
    ASSERT_EQ(queue->animated_vertex_meshes.size(), 2u);
    for (const c_render_queue::mesh_entry& link : queue->animated_vertex_meshes)
    {
        EXPECT_EQ(link.transform, queue->relative_transform(vx_mat4d()));
        EXPECT_EQ(link.transform_prev, queue->relative_transform(placed_at(-1.0, 0.0, 0.0)));
    }
    EXPECT_EQ(queue->animated_vertex_meshes.at(0).geometry,
              &vehicle.networks.rope_networks.at(0)->line_geometry);
    EXPECT_EQ(queue->animated_vertex_meshes.at(1).geometry,
              &vehicle.networks.rope_networks.at(2)->line_geometry);
    // The line handles refer to the fixture's geometry and TearDown does not visit networks, so
    // they are emptied here before the networks are deleted.
    for (auto* list : {&vehicle.networks.rope_networks, &vehicle.networks.electric_networks})
    {
        for (vx_owned_ptr<c_vehicle_link_network>& network : *list)
            network->line_geometry.clear();
        list->delete_all();
    }
}

TEST_F(CollectVehicles, TheLampLightsWithItsSupplyAndItsDefinitionAtAnyDistance)
{
    // At 5000 m the component requests are long out of reach, so any light in the queue must come
    // from the lamp itself.
    c_scene_vehicle& vehicle = add_vehicle({5000.0, 0.0, 0.0});
    auto& lamp = static_cast<c_scene_vehicle_component_light&>(*vehicle.bodies.at(0)->components.at(0));
    collect_vehicles(begin(), drawing);
    ASSERT_EQ(queue->omni_lights.size(), 1u);
    const c_render_queue::omni_light_entry& light = queue->omni_lights.at(0);
    EXPECT_EQ(light.radius, 20.0f);
    EXPECT_EQ(light.color, (vx_vec3{2.0f, 1.0f, 0.5f})) << "colour x supply 1 x brightness 2";
    EXPECT_EQ(light.position, queue->relative_point({5000.0, 0.0, 0.0}));

    struct row
    {
        const char* name;
        bool on;
        bool infrared;
        bool batteries;
        std::uint32_t flags;
        std::size_t lights;
    };
    const std::uint32_t world = view_flag_world | view_flag_vehicles;
    // The first two rows each take away one condition of a lit lamp. The last two differ only in
    // the night-vision flag, which decides whether an infrared lamp is collected.
    for (const row& r :
         {row{"off", false, false, true, world, 0}, row{"without supply", true, false, false, world, 0},
          row{"infrared", true, true, true, world, 0},
          row{"infrared with night vision", true, true, true, world | view_flag_night_vision, 1}})
    {
        SCOPED_TRACE(r.name);
        lamp.is_on = r.on;
        lamp.is_infrared = r.infrared;
        scene->vehicle_services.settings.infinite_batteries = r.batteries;
        collect_vehicles(begin(r.flags), drawing);
        EXPECT_EQ(queue->omni_lights.size(), r.lights);
    }
}

TEST_F(CollectVehicles, AColourLampThatLightsItsSurroundingsShinesInItsColourAndStepsItsPreviousPlace)
{
    c_scene_vehicle& vehicle = add_vehicle({20.0, 0.0, 0.0});
    c_scene_vehicle_body& body = *vehicle.bodies.at(0);
    // The fixture's own lamp is removed, or it would add a light to each count below.
    body.components.destroy();
    c_component_definition lamp_kind;
    lamp_kind.light_range = 8.0f;
    auto owned = vx_make_owned<c_scene_vehicle_component_composite>();
    c_scene_vehicle_component_composite& lamp = *owned;
    lamp.definition = &lamp_kind;
    lamp.body = &body;
    // The light is expected at x 22 for a vehicle at 20, so 8 voxels make 2 m, or 0.25 m per
    // voxel.
    lamp.voxel_position = {8, 0, 0};
    lamp.backlight_on = true;
    // Byte channels become fractions of 255: 255 gives 1, 51 gives 0.2 and 0 stays 0.
    lamp.lamp_color = {255, 51, 0, 255};
    lamp.transform_previous = placed_at(0.0, 0.0, 0.0);
    body.components.push_back(std::move(owned));

    struct row
    {
        const char* name;
        std::int32_t type;
        bool on;
        std::size_t lights;
    };
    // Type 0 with its backlight on is the one case that lights its surroundings; types 1 and 2
    // give no light even when on.
    for (const row& r : {row{"lit", 0, true, 1}, row{"switched off", 0, false, 0},
                         row{"glow only", 1, true, 0}, row{"an instrument panel", 2, true, 0}})
    {
        SCOPED_TRACE(r.name);
        lamp_kind.composite_type = r.type;
        lamp.backlight_on = r.on;
        collect_vehicles(begin(view_flag_world | view_flag_vehicles | view_flag_night_vision),
                         render_body_drawing_client());
        EXPECT_EQ(queue->omni_lights.size(), r.lights);
    }
    lamp_kind.composite_type = 0;
    lamp.backlight_on = true;
    // The unfrozen collections in the loop may have stepped the previous place, so it is set back
    // to a known value. The frozen view then has something to preserve.
    lamp.transform_previous = placed_at(0.0, 0.0, 0.0);
    collect_vehicles(begin(view_flag_world | view_flag_vehicles | view_flag_frozen),
                     render_body_drawing_client());
    ASSERT_EQ(queue->omni_lights.size(), 1u);
    EXPECT_EQ(lamp.transform_previous, placed_at(0.0, 0.0, 0.0)) << "a frozen view steps nothing";
    collect_vehicles(begin(), render_body_drawing_client());
    ASSERT_EQ(queue->omni_lights.size(), 1u);
    const c_render_queue::omni_light_entry& light = queue->omni_lights.at(0);
    EXPECT_EQ(light.radius, 8.0f);
    EXPECT_FLOAT_EQ(light.color.x, 1.0f);
    EXPECT_FLOAT_EQ(light.color.y, 0.2f);
    EXPECT_EQ(light.color.z, 0.0f);
    EXPECT_EQ(light.position.x, queue->relative_point({22.0, 0.0, 0.0}).x) << "two metres into the body";
    // The previous place is taken from the lamp as it stood and is not combined with the vehicle's
    // previous transform: the origin stays the origin. Only after that does the lamp's current
    // transform become its previous one.
    EXPECT_EQ(light.position_prev, queue->relative_point({0.0, 0.0, 0.0}));
    EXPECT_EQ(lamp.transform_previous, lamp.transform_current);
}

TEST_F(CollectVehicles, ARopeIsDrawnWhereItHangsAndShiftedByItsHooksMotion)
{
    c_scene_vehicle& vehicle = add_vehicle({20.0, 0.0, 0.0});
    c_scene_vehicle_body& body = *vehicle.bodies.at(0);
    // The hook is a local tied to the body by pointer and is not among the body's components. The
    // rope reaches the vehicle's motion through its anchor, this hook and the hook's body.
    c_scene_vehicle_component_rope_hook hook;
    hook.body = &body;
    hook.voxel_position = {4, 0, 0};
    rope_record rope;
    rope.geometry.object = &geometry;
    rope.anchor_a.component = &hook;
    // The rope is collected without collect_vehicles, so the vehicle's previous transform is not
    // stepped and the 1 m of motion is still there to be seen.
    collect_rope(begin(), rope);
    ASSERT_EQ(queue->animated_vertex_meshes.size(), 1u);
    const c_render_queue::mesh_entry& entry = queue->animated_vertex_meshes.at(0);
    EXPECT_EQ(entry.transform, queue->relative_transform(vx_mat4d()));
    EXPECT_EQ(entry.transform_prev, queue->relative_transform(placed_at(-1.0, 0.0, 0.0)))
        << "the vehicle moved 1 m since the last frame";
    EXPECT_EQ(entry.override_color[0], 0xFF202020u);

    // A rope with neither holder nor hook stays where it is; one without geometry is not drawn.
    rope.anchor_a.component = nullptr;
    collect_rope(begin(), rope);
    ASSERT_EQ(queue->animated_vertex_meshes.size(), 1u);
    // Without a component at either end there is no motion to follow, so the previous transform
    // equals the current one.
    EXPECT_EQ(queue->animated_vertex_meshes.at(0).transform_prev, queue->relative_transform(vx_mat4d()));
    rope.geometry.clear();
    collect_rope(begin(), rope);
    EXPECT_TRUE(queue->animated_vertex_meshes.empty());
    // The tie to the body is cut before the local hook is destroyed at the end of the test.
    hook.body = nullptr;
}

} // namespace
