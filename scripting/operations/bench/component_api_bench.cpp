// The vehicle component functions under load: one add-on whose onTick reads ten components and
// queues ten changes on each of 100 loaded vehicles, the whole script phase measured (its share of
// a 16.7 ms tick), and the working-off of a steady queue with its heap allocations per pass.

#include "bench_allocation_counter.h"
#include "scripting/operations/c_script_operators.h"
#include "scripting/scene_addon_holder.h"
#include "vehicle/components/c_scene_vehicle_component_button.h"
#include "vehicle/components/c_scene_vehicle_component_electric.h"
#include "vehicle/components/c_scene_vehicle_component_indicator.h"
#include "vehicle/components/c_scene_vehicle_component_seat.h"
#include "vehicle/components/c_scene_vehicle_component_sign.h"
#include "vehicle/components/c_scene_vehicle_component_water.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/scene/c_scene_vehicle.h"
#include "world/scene/c_scene.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <deque>
#include <memory>
#include <string>

namespace
{

constexpr int bench_vehicles = 100;

constexpr const char* bench_script = R"(
function onTick()
    for _, id in ipairs(g_ids) do
        server.getVehicleSeat(id, "Helm")
        server.getVehicleButton(id, "Horn")
        server.getVehicleButton(id, "Code")
        server.getVehicleDial(id, "Gauge")
        server.getVehicleSign(id, "Plate")
        server.getVehicleTank(id, "Fuel")
        server.getVehicleBattery(id, "Cell")
        server.getVehicleButton(id, 1, 0, 0)
        server.getVehicleTank(id, 5, 0, 0)
        server.getVehicleBattery(id, 6, 0, 0)
        server.setVehicleTank(id, "Fuel", 5, 1)
        server.setVehicleBattery(id, "Cell", 0.5)
        server.setVehicleKeypad(id, "Code", 1, 2)
        server.pressVehicleButton(id, "Horn")
        server.setVehicleTank(id, 5, 0, 0, 6, 1)
        server.setVehicleBattery(id, 6, 0, 0, 0.25)
        server.setVehicleKeypad(id, 2, 0, 0, 3)
        server.setVehicleSeat(id, "Helm", 0.1, 0.2, 0.3, 0.4, true, false, false, false, false, false, false)
        server.setVehicleTank(id, "Fuel", 7, 1)
        server.setVehicleBattery(id, "Cell", 0.75)
    end
end
)";

// 100 loaded vehicles, each with a seat, a push button, a keypad, a dial, a sign, a tank and a
// battery (voxel x 0 to 6), and one add-on script knowing their ids.
class bench_world
{
public:
    bench_world()
    {
        scene->addons = &addons;
        ops.world = scene.get();
        std::string ids = "g_ids = {";
        for (int v = 0; v < bench_vehicles; ++v)
            ids += std::to_string(add_vehicle()) + ",";
        ids += "}";
        playlist_script& script = *addons.scripts.scripts.push_back(vx_make_owned<playlist_script>());
        script.host.host.path = vx_string("data/missions/bench");
        ready = script.host.create_state(addons.scripts.pool()) &&
                script.host.run_script(vx_string(bench_script)) &&
                script.host.run_script(vx_string(ids.c_str()));
        script.host.host.operations = &ops.operations();
        script.host.host.script_index = 0;
    }
    ~bench_world() { addons.scripts.release(); }

    std::deque<c_component_definition> definitions;
    std::deque<std::unique_ptr<c_scene_vehicle_component_base>> parts;
    scene_addon_holder addons;
    std::unique_ptr<c_scene> scene = std::make_unique<c_scene>(c_scene::without_workers);
    c_script_operators ops;
    bool ready = false;

private:
    template <typename Part>
    void place(vx_ring_array<c_vehicle_registry_entry>& list, std::int32_t x, const char* name,
               std::int32_t button_type = 0)
    {
        component_definition_builder builder(0, definition_flag_custom_name);
        c_component_definition& definition = definitions.emplace_back(builder.take());
        definition.button_type = button_type;
        definition.water_component_type = 8;
        definition.electric_type = 2;
        for (int i = 0; i < 64; ++i)
            (void)definition.voxels.push_back(c_definition_voxel{});
        auto& part = parts.emplace_back(std::make_unique<Part>());
        part->set_definition(&definition);
        part->voxel_position = {x, 0, 0};
        if (c_scene_vehicle_component_dynamic_base* dynamic = part->as_dynamic_base())
            dynamic->custom_name = vx_string(name);
        (void)list.push_back(c_vehicle_registry_entry{0, part.get()});
    }

    std::uint32_t add_vehicle()
    {
        vehicle_registry_record& record = scene->vehicle_registry.add_record(vx_mat4d());
        auto vehicle = vx_make_owned<c_scene_vehicle>(record.transform);
        place<c_scene_vehicle_component_seat>(vehicle->seats, 0, "Helm");
        place<c_scene_vehicle_component_button>(vehicle->buttons, 1, "Horn");
        place<c_scene_vehicle_component_button>(vehicle->buttons, 2, "Code",
                                                c_scene_vehicle_component_button::keypad_two_values);
        place<c_scene_vehicle_component_indicator>(vehicle->indicators, 3, "Gauge");
        place<c_scene_vehicle_component_sign>(vehicle->signs, 4, "Plate");
        place<c_scene_vehicle_component_water>(vehicle->water_components, 5, "Fuel");
        place<c_scene_vehicle_component_electric>(vehicle->electric_components, 6, "Cell");
        vehicle_add_arguments arguments;
        arguments.vehicle_id = record.id;
        record.entry = scene->vehicles.add_vehicle(arguments, std::move(vehicle));
        record.entry->state = vehicle_state_ready;
        return record.id;
    }
};

// The script phase of one tick: onTick with its 2,000 calls, then the working-off.
void BM_ComponentApiScriptPhase(benchmark::State& state)
{
    bench_world world;
    if (!world.ready)
    {
        state.SkipWithError("script did not start");
        return;
    }
    vx_fair_mutex lock;
    const addon_script_context context{lock, nullptr, &world.ops.operations(), nullptr, nullptr};
    for (auto _ : state)
        world.addons.scripts.run_script_phase(context, 1);
}
BENCHMARK(BM_ComponentApiScriptPhase)->Unit(benchmark::kMillisecond);

// The interpreter's own floor for the same shape: 2,000 calls a tick over 100 ids, half of them
// returning a fresh table of four fields and true, half returning nothing, in a bare Lua state.
// What the component functions cost is the script phase above less this.
int floor_read(lua_State* state)
{
    lua_createtable(state, 0, 4);
    for (const char* key : {"value", "on", "name", "pos"})
    {
        lua_pushinteger(state, 1);
        lua_setfield(state, -2, key);
    }
    lua_pushboolean(state, 1);
    return 2;
}

int floor_write(lua_State*)
{
    return 0;
}

void BM_LuaCallFloor(benchmark::State& state)
{
    lua_State* lua = luaL_newstate();
    luaL_openlibs(lua);
    lua_register(lua, "read", floor_read);
    lua_register(lua, "write", floor_write);
    std::string ids = "g_ids = {";
    for (int v = 0; v < bench_vehicles; ++v)
        ids += std::to_string(v + 1) + ",";
    ids += "}";
    const char* script = R"(
function onTick()
    for _, id in ipairs(g_ids) do
        for i = 1, 10 do read(id, "Helm") end
        for i = 1, 10 do write(id, "Fuel", 5, 1) end
    end
end
)";
    if (luaL_dostring(lua, ids.c_str()) != 0 || luaL_dostring(lua, script) != 0)
    {
        state.SkipWithError("floor script did not start");
        lua_close(lua);
        return;
    }
    for (auto _ : state)
    {
        lua_getglobal(lua, "onTick");
        lua_call(lua, 0, 0);
    }
    lua_close(lua);
}
BENCHMARK(BM_LuaCallFloor)->Unit(benchmark::kMillisecond);

// One pass over a steady queue (one add-on's full share, the ages spread) on the 100 vehicles:
// heap allocations per pass counted.
void BM_ComponentActionWorkingOff(benchmark::State& state)
{
    bench_world world;
    playlist_script_list& list = world.addons.scripts;
    std::uint64_t allocations = 0;
    std::uint64_t passes = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        while (list.component_actions.size() < playlist_script_list::component_action_share)
        {
            const auto n = list.component_actions.size();
            (void)world.ops.queue_battery_value(1 + n % bench_vehicles, {6, 0, 0}, 0.5f);
        }
        state.ResumeTiming();
        const std::uint64_t before = bench_allocation_count();
        list.run_component_actions(world.ops, nullptr);
        allocations += bench_allocation_count() - before;
        ++passes;
    }
    state.counters["allocations_per_pass"] =
        static_cast<double>(allocations) / static_cast<double>(passes > 0 ? passes : 1);
}
BENCHMARK(BM_ComponentActionWorkingOff);

} // namespace
