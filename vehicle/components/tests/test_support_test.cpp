/*
 * Exercises the shared test helpers for vehicle components: the definition builder, the queued
 * physics command lookup and the recording services. A small component plays the part of real
 * code: it registers in the tick lists, queues a box, then emits noise, a particle and an event
 * through the tick context. The test drives it in that order and reads back what the services
 * recorded.
 */
#include "engine/physics/vx_physics_commands_create.h"
#include "engine/physics/vx_physics_scene.h"
#include "vehicle/components/c_scene_vehicle_component_extended_base.h"
#include "vehicle/components/c_vehicle_tick_lists.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/components/testing/queued_physics_commands.h"
#include "vehicle/components/testing/recording_vehicle_services.h"

#include <gtest/gtest.h>

namespace
{

// A component written the way later classes are: it registers with a shared body, queues a
// physics object, hands services what it makes each tick and raises a component event.
class ticking_component final : public c_scene_vehicle_component_extended_base
{
public:
    [[nodiscard]] e_vehicle_component_type get_type() const override
    {
        return e_vehicle_component_type::fire;
    }
    void register_in_vehicle(c_vehicle_tick_lists& lists) override
    {
        // One call has to reach both lists the test walks: pre_tick, which leads to emit_point,
        // and simulate, which leads to simulate_tick.
        lists.add_pre_tick_simulate_post_tick(this);
    }
    void create_physics(vx_physics_scene& scene, vx_physics_scene_object*, const vx_vec3&) override
    {
        box = scene.create_box({1.0, 2.0, 3.0}, {0.5f, 0.5f, 0.5f}, 2.0f, 0, 0, false, false);
    }
    void emit_point(c_vehicle_tick_context& context) override
    {
        // The noise sink is optional in a context, so it is tested before use.
        if (context.noise_sources != nullptr)
        {
            context.noise_sources->add_noise({1.0, 2.0, 3.0}, 4.0f);
        }
    }
    void simulate_tick(c_vehicle_tick_context& context) override
    {
        // The ocean is used without a null test, so a context passed here must supply one. A
        // particle needs a surface above -5 at this point, and the sink's null test must stay
        // ahead of the reduced_effects call.
        if (context.ocean->get_surface({0.0, -5.0, 0.0}).point.y > -5.0 && context.particles != nullptr &&
            !context.particles->reduced_effects())
        {
            context.particles->emit_once(14, {0.0, -5.0, 0.0}, context.wind_velocity, 0.5f, 1.0f);
        }
        // An event needs a sink, no suppression and vehicle damage switched on; if one of these is
        // missing, the tick still completes without it.
        if (context.component_events != nullptr && !context.suppress_events &&
            context.settings.vehicle_damage)
        {
            context.component_events->add(this, nullptr);
        }
    }

    vx_physics_scene_object* box = nullptr;
};

} // namespace

TEST(ComponentTestSupport, DefinitionBuilderMakesARealDefinition)
{
    component_definition_builder builder(41, 0x41);
    builder.file_name("wheel_test")
        .mirror(4)
        .mass(3.5f)
        .surface({0, 0, 0}, 5, 1, 1)
        .buoyancy_surface({0, 1, 0}, 2)
        .logic_node({0, 0, 1}, e_logic_node_mode::input, e_logic_node_type::number)
        .coupling({0, 0, 0}, 4, "train", "front", 1);
    c_component_definition definition = builder.take();
    EXPECT_EQ(definition.type, 41);
    EXPECT_EQ(definition.flags, 0x41u);
    EXPECT_EQ(definition.mirror_flags, 4);
    EXPECT_EQ(definition.mass, 3.5f);
    // An assertion that stops the test, because the next checks read element 0.
    ASSERT_EQ(definition.surfaces.size(), 1u);
    EXPECT_EQ(definition.surfaces.at(0)->orientation, 5);
    EXPECT_EQ(definition.surfaces.at(0)->trans_type, 1);
    EXPECT_EQ(definition.buoyancy_surfaces.size(), 1u);
    ASSERT_NE(definition.find_logic_node(0, e_logic_node_mode::input, e_logic_node_type::number, false, 0),
              nullptr);
    EXPECT_NE(definition.find_coupling(vx_string("train"), vx_string("front"), 1), nullptr);
}

TEST(ComponentTestSupport, RecordsWhatAComponentHandsTheWorld)
{
    vx_physics_scene scene;
    recording_vehicle_services services;
    // This wind should come back as the particle's velocity, 3 along x, which shows that the
    // context carries it to the component.
    services.wind = {3.0f, 0.0f, 0.0f};
    // Without this setting the tick would raise no event and the count of 1 below would fail.
    services.settings.vehicle_damage = true;
    ticking_component component;
    c_vehicle_tick_lists lists;
    component.register_in_vehicle(lists);
    component.create_physics(scene, nullptr, {});

    // The creation is queued, not run.
    EXPECT_EQ(queued_command_count<vx_physics_scene::event_create_box>(scene), 1u);
    EXPECT_NE(queued_command<vx_physics_scene::event_create_box>(scene), nullptr);
    // Index 1 is one past the single queued box, and the lookup answers null for it.
    EXPECT_EQ(queued_command<vx_physics_scene::event_create_box>(scene, 1), nullptr);
    // The component gets a usable pointer at once, even though the box's creation is still waiting
    // in the queue.
    EXPECT_NE(component.box, nullptr);

    c_vehicle_tick_context context = services.context(&scene);
    // The component is reached only through the lists here, so a registration that missed one
    // would show up as a missing noise, particle or event.
    for (c_scene_vehicle_component_dynamic_base* entry : lists.pre_tick)
    {
        entry->emit_point(context);
    }
    for (c_scene_vehicle_component_dynamic_base* entry : lists.simulate)
    {
        entry->simulate_tick(context);
    }
    ASSERT_EQ(services.emitted_noise.size(), 1u);
    EXPECT_EQ(services.emitted_noise.at(0).loudness, 4.0f);
    ASSERT_EQ(services.particles.size(), 1u);
    EXPECT_EQ(services.particles.at(0).kind, 14);
    EXPECT_EQ(services.particles.at(0).velocity.x, 3.0f);
    ASSERT_EQ(services.component_events.size(), 1u);
    EXPECT_EQ(services.component_events.at(0).component, &component);

    // The caller's flags reach the component.
    context.suppress_events = true;
    // Set on the services after the context was built, so the particle sink must read the flag
    // live instead of keeping an earlier value. With both flags on, the second tick adds nothing
    // and the two counts stay at 1.
    services.reduced = true;
    component.simulate_tick(context);
    EXPECT_EQ(services.component_events.size(), 1u);
    EXPECT_EQ(services.particles.size(), 1u);
}
