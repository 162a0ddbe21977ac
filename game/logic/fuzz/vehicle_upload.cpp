// Fuzz target: a player's vehicle upload (message 14) as the server serves it, against a world
// holding island12 at (0, 0) with its dock workbench and the game's own definitions. The input is
// the vehicle's binary snapshot; its last byte chooses the rest of the body: at the workbench or
// the developer spawn, the sender's rights and stated id, the money settings, where it stands,
// and whether the bytes go through compression or are taken as the compressed data as they are.
// Seeded with the game's vehicles in their wire form.
//
// No input may crash or leak, and an upload that is refused leaves the registry, the vehicle
// counter, the vehicles folder and the balance as they were.

#include "game/logic/vehicle_upload.h"
#include "cmake/fuzz_require.h"
#include "definitions/testing/source_definitions.h"
#include "engine/core/folders.h"
#include "engine/platform/files.h"
#include "game/logic/c_logic_peer_session.h"
#include "net/messages/byte_array_compression.h"
#include "net/messages/network_messages.h"
#include "settings/c_game_settings.h"
#include "world/objects/c_object_record.h"
#include "world/scene/c_scene.h"
#include "world/tiles/c_simulating_tile.h"
#include "world/tiles/c_world_tiles.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>

namespace
{

class upload_fuzz_peer final : public c_logic_peer
{
public:
    upload_fuzz_peer(std::uint16_t id, bool host) : m_id(id), m_host(host) {}
    std::uint16_t peer_id() const override { return m_id; }
    bool is_host() const override { return m_host; }
    vx_vec3d reported_position() const override { return {}; }
    bool ride(logic_peer_ride&) const override { return false; }
    c_server_to_client_event_list* update_events() override { return &events; }
    c_object_record* character_record() override { return character; }
    bool is_admin() const override { return admin; }
    bool is_authorised() const override { return authorised; }

    c_server_to_client_event_list events;
    c_object_record* character = nullptr;
    bool admin = false;
    bool authorised = true;

private:
    std::uint16_t m_id;
    bool m_host;
};

class upload_fuzz_session final : public c_logic_peer_session
{
public:
    std::uint64_t network_tick() const override { return tick; }
    std::uint32_t peer_count() const override { return 3; }
    c_logic_peer& peer_at(std::uint32_t index) override
    {
        return index == 0 ? host : index == 1 ? sender : other;
    }

    std::uint64_t tick = 1000;
    upload_fuzz_peer host{0, true};
    upload_fuzz_peer sender{4, false};
    upload_fuzz_peer other{7, false};
};

// The world, made once: a temporary user folder and working directory with island12's files.
struct upload_fuzz_world
{
    upload_fuzz_world()
    {
        root = platform::make_temp_folder("mv_upload_fuzz_");
        user_data_folder_override() = vx_string((root + "/user/").c_str());
        std::filesystem::current_path(root);
        std::filesystem::create_directories("rom/data/tiles");
        for (const char* name : {"island12.xml", "island12_instances.xml"})
            std::filesystem::copy_file(std::filesystem::path(MV_SOURCE_DIR) / "rom/data/tiles" / name,
                                       std::filesystem::path("rom/data/tiles") / name);
        scene = std::make_unique<c_scene>(c_scene::without_workers);
        scene->physics.init_world();
        c_sound_bank bank;
        load_source_definitions(scene->definitions, lock, bank, nullptr, MV_SOURCE_DIR);
        c_pseudo_data_tile* record = scene->tiles.create_tile(0, 0);
        auto tile = vx_make_owned<c_simulating_tile>(0, 0);
        tile->path = "data/tiles/island12.xml";
        tile->definition.load_from_file(lock, tile_state_file_path(0, 0), tile->path,
                                        tile_load_settings{0, true});
        record->data = std::move(tile);
        record->state = 1;
        record->purchased = true;
        character = std::make_unique<c_object_record>(1, vx_mat4d(), e_dynamic_object_type{});
        character->transform.set_translation({228.0, 1.0, -60.0});
        peers.sender.character = character.get();
        vehicles = root + "/user/working_server/vehicles";
    }

    ~upload_fuzz_world()
    {
        scene.reset();
        user_data_folder_override().clear();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    std::uint32_t vehicle_files() const
    {
        std::uint32_t count = 0;
        if (std::filesystem::exists(vehicles))
        {
            for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(vehicles))
                ++count;
        }
        return count;
    }

    std::string root;
    std::string vehicles;
    vx_fair_mutex lock;
    std::unique_ptr<c_scene> scene;
    upload_fuzz_session peers;
    std::unique_ptr<c_object_record> character;
    vehicle_upload_gate gate;
    std::uint64_t now_ms = 0;
};

upload_fuzz_world& fuzz_world()
{
    static upload_fuzz_world world;
    return world;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > vehicle_upload_compressed_limit)
        return 0;
    upload_fuzz_world& world = fuzz_world();
    const std::uint8_t choice = data[size - 1];

    c_game_settings settings;
    settings.unlock_all_components = (choice & 0x10) != 0;
    settings.infinite_money = (choice & 0x08) != 0;
    world.peers.sender.admin = (choice & 0x02) != 0;
    world.peers.tick += vehicle_upload_interval_ticks;
    world.now_ms += 2000;
    world.scene->game_data.currency = 20000;

    c_network_message_client_to_server_request_spawn_vehicle message;
    const std::span<const std::uint8_t> bytes(data, size);
    if ((choice & 0x20) != 0)
    {
        message.vehicle_data.set_count(static_cast<std::uint32_t>(size));
        std::memcpy(message.vehicle_data.data(), data, size);
    }
    else if (!byte_array_compress(bytes, message.vehicle_data))
    {
        return 0;
    }
    if ((choice & 0x01) != 0)
    {
        message.location_name = vx_string("dock_area");
        message.location_position = {240.0, 0.0, -60.0};
    }
    // Placements: inside the workbench, just outside, far off, not a number, a sheared turn.
    const double offsets[] = {0.0, 12.5, 5000.0, std::numeric_limits<double>::quiet_NaN()};
    message.transform.set_translation({240.0 + offsets[(choice >> 6) & 3], 1.0, -60.0});
    if ((choice & 0x04) != 0 && (choice & 0xc0) == 0)
        message.transform.m[4] = 0.25;
    message.components.push_back({vx_string("raft_block"), 1});
    message.peer_id = 4;
    message.stated_peer_id = (choice & 0x04) != 0 && (choice & 0xc0) != 0 ? 7 : 4;
    message.vehicle_name = vx_string("fuzz.xml");

    const std::uint32_t records = world.scene->vehicle_registry.records.size();
    const std::uint32_t counter = world.scene->vehicle_registry.vehicle_counter;
    const std::uint32_t files = world.vehicle_files();
    vehicle_upload_services services{*world.scene, settings, world.lock, world.peers,
                                     world.gate,   nullptr,  nullptr,    world.now_ms};
    const vehicle_upload_result result = spawn_uploaded_vehicle(services, message);
    for (c_logic_peer* peer :
         {static_cast<c_logic_peer*>(&world.peers.host), static_cast<c_logic_peer*>(&world.peers.sender),
          static_cast<c_logic_peer*>(&world.peers.other)})
        peer->update_events()->destroy();

    if (result.outcome != e_vehicle_upload_outcome::spawned)
    {
        fuzz_require(world.scene->vehicle_registry.records.size() == records);
        fuzz_require(world.scene->vehicle_registry.vehicle_counter == counter);
        fuzz_require(world.vehicle_files() == files);
        fuzz_require(world.scene->game_data.currency.load() == 20000);
        return 0;
    }
    fuzz_require(world.scene->vehicle_registry.records.size() == records + 1);
    fuzz_require(world.scene->game_data.currency.load() >= 0);
    // Back to the world as it was, so runs stay alike.
    world.scene->vehicle_registry.records.pop_back();
    std::error_code ec;
    std::filesystem::remove_all(world.vehicles, ec);
    return 0;
}
