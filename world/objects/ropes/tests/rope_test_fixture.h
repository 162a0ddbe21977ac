#pragma once
// Fixture of the rope tests: a real physics scene, one-body vehicles whose body is a box at a
// chosen place, and rope hooks of a chosen kind on them, found by voxel like loaded ones.

#include "definitions/c_component_definition.h"
#include "engine/physics/vx_physics_scene.h"
#include "vehicle/components/c_scene_vehicle_component_rope_hook.h"
#include "vehicle/components/component_factory.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/scene/c_scene_vehicle.h"
#include "world/objects/ropes/c_scene_ropes.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

// Vehicles by id; only those marked loaded are found.
class fixture_vehicle_lookup final : public rope_vehicle_lookup
{
public:
    [[nodiscard]] c_scene_vehicle* find_loaded_vehicle(std::uint32_t vehicle_id) const override
    {
        const auto found = loaded.find(vehicle_id);
        return found != loaded.end() ? found->second : nullptr;
    }
    std::map<std::uint32_t, c_scene_vehicle*> loaded;
};

// A character end at a fixed place.
class fixture_character final : public rope_character
{
public:
    [[nodiscard]] vx_physics_scene_object* rope_physics_object() const override { return object; }
    [[nodiscard]] vx_vec3d rope_world_position() const override
    {
        return object != nullptr ? object->get_transform().column3(3) : vx_vec3d{};
    }
    [[nodiscard]] std::uint16_t rope_peer_id() const override { return peer_id; }
    [[nodiscard]] rope_record* held_rope() const override { return held; }
    void set_held_rope(rope_record* rope) override { held = rope; }
    void set_action_state(std::uint32_t state) override { action_state = state; }

    vx_physics_scene_object* object = nullptr;
    std::uint16_t peer_id = 3;
    rope_record* held = nullptr;
    std::uint32_t action_state = 0;
};

class rope_fixture
{
public:
    rope_fixture()
    {
        (void)physics.init_world();
        ropes.vehicles = &lookup;
    }
    ~rope_fixture()
    {
        ropes.clear(nullptr, &physics);
        // The boxes stay with the physics scene, which deletes them.
        for (const std::unique_ptr<c_scene_vehicle>& made : vehicles)
            for (const vx_owned_ptr<c_scene_vehicle_body>& body : made->bodies)
                body->physics_object = nullptr;
    }
    rope_fixture(const rope_fixture&) = delete;
    rope_fixture& operator=(const rope_fixture&) = delete;

    // A vehicle of one body: a box at `at` of the mass (0: static), marked loaded.
    c_scene_vehicle& vehicle(std::uint32_t id, const vx_vec3d& at, float mass = 0.0f)
    {
        auto& made = *vehicles.emplace_back(std::make_unique<c_scene_vehicle>(vx_mat4d()));
        made.vehicle_id = id;
        auto body = vx_make_owned<c_scene_vehicle_body>(1);
        body->physics_object = physics.create_box(at, vx_vec3(0.5f, 0.5f, 0.5f), mass, 1, -1, false, true);
        made.bodies.push_back(std::move(body));
        lookup.loaded[id] = &made;
        return made;
    }

    // A hook of the kind at the voxel of the vehicle's body (the anchor is the body's place plus
    // the voxel's quarter metres).
    c_scene_vehicle_component_rope_hook& hook(c_scene_vehicle& on, std::uint32_t kind,
                                              const vx_vec3i& voxel = {}, float cable_length = 0.0f)
    {
        definitions.push_back(std::make_unique<c_component_definition>(
            component_definition_builder(static_cast<std::int32_t>(e_vehicle_component_type::rope_hook))
                .take()));
        c_component_definition& definition = *definitions.back();
        definition.voxels.emplace_back().flags = 1;
        definition.logic_gate_subtype = kind;
        definition.cable_length = cable_length;
        std::unique_ptr<c_scene_vehicle_component_base> component =
            create_component_by_type(static_cast<std::uint32_t>(e_vehicle_component_type::rope_hook));
        component->set_definition(&definition);
        component->voxel_position = voxel;
        auto* placed = component->as_rope_hook();
        EXPECT_NE(placed, nullptr);
        EXPECT_TRUE(on.bodies.at(0)->add_component(component));
        return *placed;
    }

    vx_physics_scene physics;
    fixture_vehicle_lookup lookup;
    std::vector<std::unique_ptr<c_component_definition>> definitions;
    std::vector<std::unique_ptr<c_scene_vehicle>> vehicles;
    c_scene_ropes ropes;
};

// Both lists written in the mode, as bytes (XML text in XML mode).
inline std::vector<std::uint8_t> write_rope_lists(c_scene_ropes& ropes, e_archive_mode mode)
{
    vx_archive archive(mode, true);
    ropes.sync_rope_lists(archive, archive.root());
    vx_array<std::uint8_t> out;
    EXPECT_TRUE(archive.copy_output(out));
    return {out.begin(), out.end()};
}

inline void read_rope_lists(c_scene_ropes& ropes, e_archive_mode mode, const std::vector<std::uint8_t>& bytes)
{
    vx_archive archive(mode, false);
    ASSERT_TRUE(archive.load_input(std::span<const std::uint8_t>(bytes.data(), bytes.size())));
    ropes.sync_rope_lists(archive, archive.root());
}
