// Propellers and rotors of our own run through the scene's vehicle steps with the real container,
// its "vehicle_tick" workers and the physics scene (run under ThreadSanitizer): spinning rotor
// blades harm a character standing in their path, and a boat driven by its engine through a
// gearbox moves under its water propeller.
#include "definitions/definition_folder.h"
#include "definitions/text_table.h"
#include "effects_audio/sound_bank/c_sound_bank.h"
#include "engine/core/vx_log_output.h"
#include "engine/physics/vx_physics_ghost.h"
#include "engine/physics/vx_physics_scene.h"
#include "net/messages/byte_array_compression.h"
#include "net/messages/network_roles.h"
#include "settings/c_game_settings.h"
#include "vehicle/components/c_scene_vehicle_component_engine.h"
#include "vehicle/components/c_scene_vehicle_component_force_emitter.h"
#include "vehicle/components/c_scene_vehicle_component_torque.h"
#include "world/scene/c_scene.h"
#include "world/scene/tests/scene_vehicle_pipeline_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

// A block with the small rotor standing on it.
constexpr const char* emitter_pipeline_rotor_vehicle = R"(<?xml version="1.0" encoding="UTF-8"?>
<vehicle data_version="3">
	<bodies>
		<body unique_id="1">
			<components>
				<c d="01_block"><o r="1,0,0,0,1,0,0,0,1"><vp/></o></c>
				<c d="rotor_small"><o r="1,0,0,0,1,0,0,0,1"><vp y="1"/></o></c>
			</components>
		</body>
	</bodies>
	<logic_node_links/>
</vehicle>
)";

// An engine driving the small rotor through a gearbox along +z; the rotor is turned so that its
// shaft meets the gearbox and its blades turn in the x-y plane.
std::string emitter_pipeline_rotor_drive(const char* rotor_turn)
{
    const char* r = "r=\"1,0,0,0,1,0,0,0,1\"";
    return std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<vehicle data_version="3">
	<bodies>
		<body unique_id="1">
			<components>
				<c d="engine"><o )") +
           r + R"(><vp/></o></c>
				<c d="torque_gearbox"><o )" +
           r + R"(><vp z="1"/></o></c>
				<c d="rotor_small"><o r=")" +
           rotor_turn + R"("><vp z="2"/></o></c>
			</components>
		</body>
	</bodies>
	<logic_node_links/>
</vehicle>
)";
}

// The skiff's hull with a drive turned to face aft: an engine at voxel (0, y, z), a gearbox at the
// ratio given behind it and the water propeller, blades pitched, behind that.
std::string emitter_pipeline_boat(int gear_ratio, int y, int z)
{
    std::ifstream in(std::filesystem::path(MV_SOURCE_DIR) / "rom/data/debris/skiff.xml", std::ios::binary);
    std::stringstream read;
    read << in.rdbuf();
    std::string text = read.str();
    // Keep the hull's blocks; the skiff's own fittings and links go.
    const std::size_t fittings = text.find("<c d=\"seat\">");
    const std::size_t end = text.find("</components>");
    const std::size_t links = text.find("<logic_node_links>");
    const std::size_t links_end = text.find("</logic_node_links>");
    if (fittings == std::string::npos || end == std::string::npos || links == std::string::npos ||
        links_end == std::string::npos)
        return {};
    const std::string aft = "r=\"-1,0,0,0,1,0,0,0,-1\"";
    const auto at = [y, z](int back)
    { return " y=\"" + std::to_string(y) + "\" z=\"" + std::to_string(z - back) + "\""; };
    const std::string drive =
        "<c d=\"engine\"><o " + aft + "><vp" + at(0) + "/></o></c>\n" + "<c d=\"torque_gearbox\"><o " + aft +
        " gear_ratio_1=\"" + std::to_string(gear_ratio) + "\"><vp" + at(1) + "/></o></c>\n" +
        "<c d=\"propeller\"><o " + aft + " blade_pitch=\"1\"><vp" + at(2) + "/></o></c>\n";
    std::string boat = text.substr(0, fittings) + drive + text.substr(end, links - end) +
                       "<logic_node_links/>" + text.substr(links_end + std::strlen("</logic_node_links>"));
    return boat;
}

class SceneForceEmitters : public scene_vehicle_pipeline_fixture
{
protected:
    void SetUp() override
    {
        scene_vehicle_pipeline_fixture::SetUp();
        game_settings_get().infinite_fuel = true;
        game_settings_get().engine_overheating = false;
    }
};

TEST_F(SceneForceEmitters, SpinningBladesHarmACharacterStandingInTheirPath)
{
    struct harm_case
    {
        const char* what;
        float speed;
        bool struck_blade_gone;
        float first_harm;
    };
    // Harm = -10000 h^2, h = clamp((|speed| - 2) / 8, 0, 1).
    const harm_case cases[] = {
        {"fast", 12.0f, false, -10000.0f},
        {"slow", 6.0f, false, -2500.0f},
        {"stopped", 0.0f, false, 0.0f},
        {"the struck blade is gone", 12.0f, true, 0.0f},
    };
    struct rig
    {
        c_scene_vehicle_component_force_emitter* rotor = nullptr;
        vehicle_harm_owner_handle owner;
    };
    std::vector<rig> rigs;
    std::uint32_t id = 1;
    for (const harm_case& c : cases)
    {
        c_scene_vehicle& vehicle = add(id, emitter_pipeline_rotor_vehicle, {40.0 * id, 10.0, 0.0}, true);
        ++id;
        rig r;
        r.rotor = pipeline_find_component<c_scene_vehicle_component_force_emitter>(vehicle);
        EXPECT_NE(r.rotor, nullptr) << c.what;
        rigs.push_back(r);
    }
    for (const rig& r : rigs)
    {
        ASSERT_NE(r.rotor, nullptr);
        ASSERT_EQ(r.rotor->blade_probes.size(), 4u);
        ASSERT_NE(r.rotor->rotor_body, nullptr);
        ASSERT_NE(r.rotor->rotor_hinge, nullptr);
    }
    // The probes take their places in the first physics-effect step.
    tick();
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        const harm_case& c = cases[i];
        rig& r = rigs[i];
        // No load on the blades: the speed set here holds.
        r.rotor->blade_pitch = 0;
        r.rotor->prop_vel = c.speed;
        r.rotor->render_rotation_vel = c.speed;
        if (c.struck_blade_gone)
        {
            r.rotor->active_rotors &= ~1u;
            r.rotor->rebuild_rotor_body();
        }
        // A character's standing body where the first blade turns; only the probes see it.
        const vx_vec3d blade = r.rotor->blade_probes.at(0)->get_transform().translation();
        vx_physics_scene_object_box* body =
            scene.physics.create_box(blade, {0.25f, 0.5f, 0.25f}, 0.0f, 256, 1, false, true);
        vehicle_harm_owner character;
        character.kind = 2;
        character.object_id = static_cast<std::uint32_t>(100 + i);
        character.first_object = body;
        r.owner = scene.vehicles.harm_owners.add(character);
    }
    scene.physics.execute_events();
    bool struck = true;
    for (int t = 0; t < 6; ++t)
    {
        tick();
        if (t == 0)
        {
            for (std::size_t i = 0; i < std::size(cases); ++i)
            {
                // A stopped rotor records nothing; a spinning one records the first blade.
                const bool spinning = cases[i].speed != 0.0f;
                bool first_blade = false;
                for (const force_emitter_blade_contact& contact : rigs[i].rotor->blade_contacts)
                    first_blade |= contact.blade == 0;
                struck = struck && first_blade == spinning;
            }
        }
    }
    EXPECT_TRUE(struck);
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(cases[i].what);
        const vehicle_harm_owner* character = scene.vehicles.harm_owners.find(rigs[i].owner);
        ASSERT_NE(character, nullptr);
        // The speed decays by 0.9999 a tick.
        EXPECT_NEAR(character->first_harm, cases[i].first_harm, 10.0f);
        EXPECT_EQ(character->second_harm, 0.0f);
        EXPECT_TRUE(std::isfinite(rigs[i].rotor->prop_vel));
    }

    // A character that left the world is no longer found; its body harms nobody.
    const vehicle_harm_owner_handle gone = rigs[0].owner;
    const void* gone_body = scene.vehicles.harm_owners.find(gone)->first_object;
    EXPECT_TRUE(scene.vehicles.harm_owners.remove(gone));
    tick();
    EXPECT_EQ(scene.vehicles.harm_owners.find(gone), nullptr);
    EXPECT_EQ(scene.vehicles.harm_owners.owner_of(gone_body), nullptr);
    EXPECT_EQ(load_log.lines, "");
}

TEST_F(SceneForceEmitters, AVehicleMayHarmExactlyWhenSomeBodyHasAHarmList)
{
    c_scene_vehicle& vehicle = add(1, emitter_pipeline_rotor_vehicle, {40.0, 10.0, 0.0}, true);
    auto* rotor = pipeline_find_component<c_scene_vehicle_component_force_emitter>(vehicle);
    ASSERT_NE(rotor, nullptr);
    tick();
    const auto any_list = [&]
    {
        bool any = false;
        for (std::uint32_t b = 0; b < vehicle.body_count(); ++b)
            any = vehicle.harm_components(b, scene.vehicles.harm_owners) != nullptr || any;
        return any;
    };
    struct contact_case
    {
        const char* what;
        std::vector<std::int32_t> blades;
    };
    // A contact with no blade still makes the rotor's list, with no contact in it.
    const contact_case cases[] = {{"none", {}}, {"a blade", {1}}, {"no blade", {-1}}, {"none again", {}}};
    for (const contact_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        rotor->blade_contacts.destroy();
        for (const std::int32_t blade : c.blades)
            rotor->blade_contacts.push_back({{}, blade, nullptr});
        EXPECT_EQ(vehicle.may_harm(), !c.blades.empty());
        EXPECT_EQ(any_list(), vehicle.may_harm());
    }
}

TEST_F(SceneForceEmitters, AnEngineDrivenRotorSpinsOnItsHingeAndStrikesWhatStandsInItsPath)
{
    c_scene_vehicle* vehicle = nullptr;
    c_scene_vehicle_component_force_emitter* rotor = nullptr;
    std::uint32_t id = 1;
    // Whichever way the record's matrix is read, one of the two turns puts the shaft on the gearbox.
    for (const char* turn : {"1,0,0,0,0,-1,0,1,0", "1,0,0,0,0,1,0,-1,0"})
    {
        vehicle = &add(id, emitter_pipeline_rotor_drive(turn), {40.0 * id, 10.0, 0.0}, true);
        ++id;
        rotor = pipeline_find_component<c_scene_vehicle_component_force_emitter>(*vehicle);
        ASSERT_NE(rotor, nullptr);
        if (rotor->torque_value.network != nullptr)
            break;
    }
    ASSERT_NE(rotor->torque_value.network, nullptr) << "the drive reaches the rotor";
    ASSERT_NE(rotor->rotor_hinge, nullptr);
    auto* engine = pipeline_find_component<c_scene_vehicle_component_engine>(*vehicle);
    ASSERT_NE(engine, nullptr);
    engine->input_on_off.value = true;
    engine->input_1_axis.value = 1.0f;
    tick();
    // A character's standing body where the first blade is now; once the rotor turns, its blades
    // sweep through it.
    const vx_vec3d blade = rotor->blade_probes.at(0)->get_transform().translation();
    vx_physics_scene_object_box* body =
        scene.physics.create_box(blade, {0.25f, 0.25f, 0.25f}, 0.0f, 256, 1, false, true);
    vehicle_harm_owner character;
    character.kind = 2;
    character.first_object = body;
    const vehicle_harm_owner_handle owner = scene.vehicles.harm_owners.add(character);

    float previous_angle = rotor->rotor_hinge->get_position();
    float turned = 0.0f;
    float fastest = 0.0f;
    bool finite = true;
    for (int t = 0; t < 600; ++t)
    {
        tick();
        const float angle = rotor->rotor_hinge->get_position();
        float step = std::fabs(angle - previous_angle);
        // The hinge reads its angle within one turn.
        step = std::min(step, std::fabs(2.0f * std::numbers::pi_v<float> - step));
        turned += step;
        previous_angle = angle;
        fastest = std::max(fastest, std::fabs(rotor->prop_vel));
        finite = finite && std::isfinite(angle) && std::isfinite(rotor->prop_vel) &&
                 std::isfinite(rotor->prop_rot);
    }
    EXPECT_TRUE(finite);
    EXPECT_GT(engine->rps, 2.0f);
    EXPECT_NE(rotor->render_rotation_vel, 0.0f);
    // Ten seconds on its hinge: many turns.
    EXPECT_GT(turned, 4.0f * std::numbers::pi_v<float>) << "fastest " << fastest;
    const vehicle_harm_owner* struck = scene.vehicles.harm_owners.find(owner);
    ASSERT_NE(struck, nullptr);
    const float h = std::clamp((fastest - 2.0f) * 0.125f, 0.0f, 1.0f);
    // This small engine turns the rotor slowly (about 2.2 a tick): light harm, but harm.
    EXPECT_GT(fastest, 2.0f);
    EXPECT_LT(struck->first_harm, 0.0f) << "fastest " << fastest;
    EXPECT_GE(struck->first_harm, -10000.0f * h * h - 1.0f);
    EXPECT_EQ(load_log.lines, "");
}

// The rotor's blade boxes, once the queued commands have run.
std::uint32_t emitter_rotor_boxes(const c_scene_vehicle_component_force_emitter& rotor)
{
    const auto* body = dynamic_cast<const vx_physics_scene_object_compound_shape*>(rotor.rotor_body);
    return body != nullptr ? body->box_children.size() : 0u;
}

std::uint32_t emitter_blades_left(const c_scene_vehicle_component_force_emitter& rotor)
{
    return static_cast<std::uint32_t>(std::popcount(rotor.present_blade_mask()));
}

TEST_F(SceneForceEmitters, ARotorDrivenIntoAStaticBoxLosesBladesAndRepairsBringThemBack)
{
    struct strike_case
    {
        const char* what;
        bool invulnerable;
        bool breaks;
    };
    const strike_case cases[] = {
        {"vulnerable", false, true},
        {"invulnerable", true, false},
    };
    struct rig
    {
        c_scene_vehicle* vehicle = nullptr;
        c_scene_vehicle_component_force_emitter* rotor = nullptr;
        c_scene_vehicle_component_engine* engine = nullptr;
        std::uint32_t id = 0;
        vx_physics_scene_object_box* obstacle = nullptr;
    };
    game_settings_get().difficulty.vehicle_damage = true;
    std::vector<rig> rigs;
    std::uint32_t id = 1;
    for (const strike_case& c : cases)
    {
        rig r;
        // Whichever way the record's matrix is read, one of the two turns meets the gearbox.
        for (const char* turn : {"1,0,0,0,0,-1,0,1,0", "1,0,0,0,0,1,0,-1,0"})
        {
            r.id = id++;
            r.vehicle = &add(r.id, emitter_pipeline_rotor_drive(turn), {40.0 * r.id, 10.0, 0.0}, true);
            r.rotor = pipeline_find_component<c_scene_vehicle_component_force_emitter>(*r.vehicle);
            ASSERT_NE(r.rotor, nullptr) << c.what;
            if (r.rotor->torque_value.network != nullptr)
                break;
        }
        ASSERT_NE(r.rotor->torque_value.network, nullptr) << c.what;
        ASSERT_NE(r.rotor->rotor_hinge, nullptr) << c.what;
        scene.vehicles.get_entry(r.id)->is_invulnerable = c.invulnerable ? 1 : 0;
        r.engine = pipeline_find_component<c_scene_vehicle_component_engine>(*r.vehicle);
        ASSERT_NE(r.engine, nullptr);
        r.engine->input_on_off.value = true;
        r.engine->input_1_axis.value = 1.0f;
        rigs.push_back(r);
    }
    tick();
    for (rig& r : rigs)
    {
        EXPECT_EQ(emitter_rotor_boxes(*r.rotor), 4u);
        // A static block in the blades' sweep, halfway between the first two blades.
        const vx_vec3d a = r.rotor->blade_probes.at(0)->get_transform().translation();
        const vx_vec3d b = r.rotor->blade_probes.at(1)->get_transform().translation();
        r.obstacle = scene.physics.create_box((a + b) * 0.5, {0.25f, 0.25f, 0.25f}, 0.0f, 0, 0, false, false);
    }
    scene.physics.execute_events();

    int broke_at = -1;
    bool finite = true;
    for (int t = 0; t < 600 && broke_at < 0; ++t)
    {
        tick();
        if (emitter_blades_left(*rigs[0].rotor) < 4)
            broke_at = t;
        finite =
            finite && std::isfinite(rigs[0].rotor->prop_vel) &&
            std::isfinite(rigs[0].rotor->rotor_hinge != nullptr ? rigs[0].rotor->rotor_hinge->get_position()
                                                                : 0.0f);
    }
    EXPECT_TRUE(finite);
    ASSERT_GE(broke_at, 0) << "no blade broke on the block";
    const rig& hit = rigs[0];
    const std::uint32_t left = emitter_blades_left(*hit.rotor);
    scene.physics.execute_events();
    // The rotor was made again with the blades left; the probes stay.
    EXPECT_EQ(emitter_rotor_boxes(*hit.rotor), left);
    EXPECT_EQ(hit.rotor->blade_probes.size(), 4u);
    // The first blade to go is one of the two beside the block, found from where the rotor was hit.
    EXPECT_EQ(left, 3u);
    EXPECT_EQ(hit.rotor->present_blade_mask() & 0xCu, 0xCu);
    EXPECT_EQ(emitter_blades_left(*rigs[1].rotor), 4u) << "an invulnerable rotor keeps its blades";

    // The peers hear of the break as a blade contact on the rotor's body.
    bool announced = false;
    for (const vehicle_contact_record& contact : scene.pending_vehicle_contacts)
    {
        EXPECT_NE(contact.vehicle_id, rigs[1].id);
        if (contact.vehicle_id != hit.id)
            continue;
        announced = true;
        EXPECT_EQ(contact.kind, 1);
        EXPECT_EQ(contact.body_index, 0);
        EXPECT_GT(contact.energy, 0.0f);
        EXPECT_TRUE(std::isfinite(contact.second.x) && std::isfinite(contact.second.y) &&
                    std::isfinite(contact.second.z));
        EXPECT_LE(contact.damage_scale, 4.0f);
    }
    EXPECT_TRUE(announced);

    // The block goes and the drive stops; repairs bring the blades back, one for every five.
    for (const rig& r : rigs)
    {
        scene.physics.destroy_box(r.obstacle);
        r.engine->input_on_off.value = false;
    }
    c_scene_vehicle_body& body = *hit.vehicle->bodies.at(0);
    const std::uint32_t before = emitter_blades_left(*hit.rotor);
    for (int repair = 1; repair <= 5; ++repair)
    {
        body.apply_repair(nullptr, hit.rotor->voxel_position, {}, 1, 1.0f, nullptr, hit.id, 0);
        tick();
        scene.physics.execute_events();
        const std::uint32_t expected = repair < 5 ? before : before + 1;
        EXPECT_EQ(emitter_blades_left(*hit.rotor), expected) << "repair " << repair;
        EXPECT_EQ(emitter_rotor_boxes(*hit.rotor), expected) << "repair " << repair;
    }
    EXPECT_EQ(load_log.lines, "");
}

TEST_F(SceneForceEmitters, AnEngineDrivenBoatMovesUnderItsWaterPropeller)
{
    struct boat_case
    {
        const char* what;
        int gear_ratio;
        // The engine's voxel.
        int drive_y;
        int drive_z;
        // Along the boat's long axis: +1 forward, -1 backward, 0 not at all.
        int moves;
        // The propeller samples a compartment of the hull.
        bool in_compartment;
    };
    const boat_case cases[] = {
        // Behind the stern, below the waterline.
        {"1:1", 1, -2, -4, 1, false},
        {"1:-1", 0, -2, -4, -1, false},
        // On the deck, where the skiff has its seat.
        {"propeller above the water", 1, 3, 1, 0, false},
        // In the hull's closed interior, below the waterline: the propeller turns in the dry
        // compartment's air.
        {"propeller inside the dry hull", 1, 0, 2, 0, true},
    };
    struct boat
    {
        c_scene_vehicle* vehicle = nullptr;
        c_scene_vehicle_component_engine* engine = nullptr;
        c_scene_vehicle_component_force_emitter* propeller = nullptr;
        vx_vec3d start;
        vx_vec3d last;
        // The way made along the boat's long axis, tick by tick (a boat that turns still counts
        // what it made along its thrust axis).
        double along = 0.0;
    };
    std::vector<boat> boats;
    std::uint32_t id = 1;
    for (const boat_case& c : cases)
    {
        const std::string text = emitter_pipeline_boat(c.gear_ratio, c.drive_y, c.drive_z);
        ASSERT_FALSE(text.empty());
        boat b;
        b.vehicle = &add(id, text, {60.0 * id, 0.0, 0.0}, false);
        ++id;
        b.engine = pipeline_find_component<c_scene_vehicle_component_engine>(*b.vehicle);
        b.propeller = pipeline_find_component<c_scene_vehicle_component_force_emitter>(*b.vehicle);
        ASSERT_NE(b.engine, nullptr) << c.what;
        ASSERT_NE(b.propeller, nullptr) << c.what;
        ASSERT_NE(b.propeller->torque_value.network, nullptr)
            << c.what << ": the drive reaches the propeller";
        EXPECT_EQ(b.propeller->sample_compartment != nullptr, c.in_compartment) << c.what;
        boats.push_back(b);
    }
    // The hulls settle on the sea before the engines start.
    for (int t = 0; t < 180; ++t)
        tick();
    // The starter stays on: released, this engine stalls under the propeller's load in water.
    for (boat& b : boats)
    {
        b.start = b.vehicle->transform.translation();
        b.last = b.start;
        b.engine->input_on_off.value = true;
        b.engine->input_1_axis.value = 1.0f;
    }

    bool finite = true;
    for (int t = 0; t < 60 * 60; ++t)
    {
        tick();
        for (boat& b : boats)
        {
            const vx_vec3d p = b.vehicle->transform.translation();
            const vx_vec3d axis = b.vehicle->transform.transform_direction({0.0, 0.0, 1.0});
            b.along += (p.x - b.last.x) * axis.x + (p.z - b.last.z) * axis.z;
            b.last = p;
            finite = finite && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) &&
                     std::isfinite(b.propeller->prop_vel) && std::isfinite(b.propeller->inflow_speed);
        }
    }
    EXPECT_TRUE(finite);

    // Forward is the way the first boat went along its long axis.
    const double forward = boats[0].along >= 0.0 ? 1.0 : -1.0;
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        const boat_case& c = cases[i];
        const boat& b = boats[i];
        SCOPED_TRACE(c.what);
        EXPECT_GT(b.engine->rps, 0.0f);
        const vx_vec3d moved = b.vehicle->transform.translation() - b.start;
        if (c.moves == 0)
        {
            EXPECT_LT(std::hypot(moved.x, moved.z), 1.0);
            EXPECT_LT(std::fabs(b.along), 1.0);
            continue;
        }
        EXPECT_GE(b.along * forward * c.moves, 10.0);
        // Still afloat.
        EXPECT_GT(b.vehicle->transform.translation().y, -2.0);
    }
    EXPECT_EQ(load_log.lines, "");
}

} // namespace
