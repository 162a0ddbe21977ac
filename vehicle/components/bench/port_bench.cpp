// Per-tick port work and component record throughput.
//
// BM_PortTick: one tick's share of port work: 10,000 link propagations (number outputs to number
// inputs), 2,000 fluid exchanges with tanks and 2,000 torque exchanges. budget_percent is the
// time as a share of a 16.7 ms tick.
// BM_ComponentRecords: write and read back 10,000 component records (a handle with three stand-in
// logic ports and a custom name), in XML and in binary.

#include "vehicle/components/c_scene_vehicle_component_handle.h"
#include "vehicle/components/c_vehicle_fluid_slot.h"
#include "vehicle/components/c_vehicle_torque_slot.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"
#include "vehicle/components/testing/component_definition_builder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace
{

// In nanoseconds, to match the count of the std::chrono::nanoseconds total it divides.
constexpr double tick_budget_ns = 16.7e6;
constexpr int link_count = 10000;
constexpr int exchange_count = 2000;
constexpr int record_count = 10000;

void BM_PortTick(benchmark::State& state)
{
    // Each port is allocated on its own, so the raw input pointer given to connect stays valid
    // while the vectors grow.
    std::vector<std::unique_ptr<c_vehicle_logic_slot_output_f32>> outputs;
    std::vector<std::unique_ptr<c_vehicle_logic_slot_input_f32>> inputs;
    for (int i = 0; i < link_count; ++i)
    {
        outputs.push_back(std::make_unique<c_vehicle_logic_slot_output_f32>());
        inputs.push_back(std::make_unique<c_vehicle_logic_slot_input_f32>());
        outputs.back()->connect(inputs.back().get());
        outputs.back()->value = static_cast<float>(i);
    }
    // These vectors get their full size here because add_slot below takes the addresses of their
    // elements; growing one later would move the ports and leave the networks with dangling
    // pointers.
    std::vector<c_vehicle_fluid_network> fluid_networks(exchange_count);
    std::vector<c_vehicle_fluid_slot> fluid_ports(exchange_count);
    std::vector<c_fluid_contents> tanks(exchange_count);
    std::vector<c_vehicle_torque_network> torque_networks(exchange_count);
    std::vector<c_vehicle_torque_slot> torque_ports(exchange_count);
    for (int i = 0; i < exchange_count; ++i)
    {
        fluid_networks[i].add_slot(&fluid_ports[i]);
        fluid_networks[i].contents.vol(e_fluid_type::diesel) = 100.0f;
        // The volume is written straight through vol, so the total is recomputed before the first
        // tick uses the contents.
        fluid_networks[i].contents.recompute_total();
        tanks[i].vol(e_fluid_type::diesel) = 100.0f;
        tanks[i].recompute_total();
        torque_networks[i].add_slot(&torque_ports[i]);
    }
    std::chrono::nanoseconds total{0};
    float speed = 0.0f;
    // Networks and tanks are set up once and not refilled between iterations, so whatever an
    // exchange changes in them carries over into the next tick.
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        for (auto& output : outputs)
        {
            output->propagate();
        }
        for (int i = 0; i < exchange_count; ++i)
        {
            // A fresh record for each exchange; its set-up is inside the timed span and so part of
            // the reported budget.
            c_fluid_contents record;
            record.init();
            // Set again before every exchange, so no tick depends on the flow the last one left.
            // Odd ports get 0.5 and even ports -0.5, which gives 1,000 exchanges of each sign.
            fluid_ports[i].flow = (i & 1) != 0 ? 0.5f : -0.5f;
            fluid_ports[i].exchange_with_tank({0.0f, 1.0f, 0.0f}, tanks[i], 1.0f, 0.0f, 1.0f, false, false,
                                              fluid_type_mask_all, record);
            torque_ports[i].flow = static_cast<float>(i);
            torque_ports[i].exchange(1.0f, 0.5f, speed);
        }
        total += std::chrono::steady_clock::now() - start;
        // Sits after the clock is read, so it adds nothing to total. It keeps the compiler from
        // dropping work whose results are otherwise unread.
        benchmark::DoNotOptimize(speed);
        benchmark::DoNotOptimize(inputs.back()->value);
    }
    // Mean nanoseconds per iteration over the budget: a mean of 167,000 ns gives 1 percent.
    state.counters["budget_percent"] =
        100.0 * static_cast<double>(total.count()) / static_cast<double>(state.iterations()) / tick_budget_ns;
}
BENCHMARK(BM_PortTick)->Unit(benchmark::kMicrosecond);

void BM_ComponentRecords(benchmark::State& state)
{
    // The argument is cast unchecked, so the 0 and 1 registered below must stay equal to the
    // enumerator values of the two archive modes.
    const auto mode = static_cast<e_archive_mode>(state.range(0));
    component_definition_builder builder(22);
    builder.surface({0, 0, 0}, 0).surface({0, 0, 0}, 1);
    // The order of these nodes matters: the number output is second, and the set-up below fetches
    // it as logic slot 1.
    builder.logic_node({0, 0, 0}, e_logic_node_mode::input, e_logic_node_type::on_off);
    builder.logic_node({1, 0, 0}, e_logic_node_mode::output, e_logic_node_type::number);
    builder.logic_node({2, 0, 0}, e_logic_node_mode::input, e_logic_node_type::composite);
    // Every component in both lists is given this one definition by address. It is declared before
    // them and so destroyed after them.
    c_component_definition definition = builder.take();
    std::vector<std::unique_ptr<c_scene_vehicle_component_handle>> components;
    for (int i = 0; i < record_count; ++i)
    {
        auto component = std::make_unique<c_scene_vehicle_component_handle>();
        component->set_definition(&definition);
        component->bind_ports();
        component->register_ports();
        component->resize_surface_colours();
        component->voxel_position = {i, i / 7, -i};
        component->custom_name = vx_string("handle");
        // Needs the ports set up above, as the slot is used without a null check. Values differ by
        // record: record 3 holds 1.5.
        component->get_logic_slot(1)->as_output_f32()->value = 0.5f * static_cast<float>(i);
        components.push_back(std::move(component));
    }
    // Built once and reused, so from the second iteration on, reading overwrites components that
    // already hold the same data.
    std::vector<std::unique_ptr<c_scene_vehicle_component_handle>> read_back;
    for (int i = 0; i < record_count; ++i)
    {
        read_back.push_back(std::make_unique<c_scene_vehicle_component_handle>());
        read_back.back()->set_definition(&definition);
    }
    // Here the library's own timing is used, so the result covers creating both archives, writing,
    // copying the bytes and reading.
    for (auto _ : state)
    {
        vx_archive writer(mode, true, e_binary_format::snapshot);
        writer.serialise_child(
            writer.root(), "body",
            [&](vx_xml_node* body)
            {
                for (auto& component : components)
                {
                    writer.serialise_child(
                        body, "c", [&](vx_xml_node* element) { component->serialise(5, writer, element); },
                        false);
                }
            },
            false);
        vx_array<std::uint8_t> bytes;
        benchmark::DoNotOptimize(writer.copy_output(bytes));
        vx_archive reader(mode, false, e_binary_format::snapshot);
        benchmark::DoNotOptimize(reader.load_input(bytes));
        reader.serialise_child(reader.root(), "body",
                               [&](vx_xml_node* body)
                               {
                                   // In XML the loop steps through the "c" elements itself. In
                                   // binary every component gets the same body pointer, and the
                                   // order of the calls alone matches records to components, so it
                                   // must follow the writing order.
                                   vx_xml_node* element = mode == e_archive_mode::xml
                                                              ? vx_xml_document::first_child(body, "c")
                                                              : body;
                                   for (auto& component : read_back)
                                   {
                                       component->serialise(5, reader, element);
                                       if (mode == e_archive_mode::xml)
                                       {
                                           element = vx_xml_document::next_sibling(element, "c");
                                       }
                                   }
                               });
        // Overwritten on each iteration, so it reports the size of one archive, not a sum.
        state.counters["bytes"] = static_cast<double>(bytes.size());
    }
}
BENCHMARK(BM_ComponentRecords)->Arg(0)->Arg(1)->ArgName("binary")->Unit(benchmark::kMillisecond);

} // namespace
