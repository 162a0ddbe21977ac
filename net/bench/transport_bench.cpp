// Message blocks cut into fragments, carried over the lossy pipe and joined again, at 0%,
// 5% and 20% loss; beside it the pipe's own rate for 1200-byte datagrams. Counters:
// bytes_per_second is payload per CPU second, sim_bytes_per_s payload per simulated second
// with both sides pumped every virtual millisecond (the network thread's pace). Last, what a
// channel spends per packet on a window received in order and in descending order.

#include "net/testing/transport_test_peer.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

void BM_PipeRawDatagrams(benchmark::State& state)
{
    lossy_datagram_pipe pipe(1, lossy_pipe_settings{});
    const std::vector<std::uint8_t> datagram(transport_datagram_size, 0x5A);
    std::vector<std::uint8_t> received;
    std::uint64_t bytes = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < 64; ++i)
        {
            pipe.send(e_pipe_end::a, datagram);
        }
        while (pipe.receive(e_pipe_end::b, received))
        {
            bytes += received.size();
        }
        benchmark::DoNotOptimize(received.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_PipeRawDatagrams);

void BM_FragmentAndReassemble(benchmark::State& state)
{
    lossy_pipe_settings settings;
    settings.drop = static_cast<double>(state.range(0)) / 100.0;
    settings.delay_ms = 10;
    settings.jitter_ms = 5;
    lossy_datagram_pipe pipe(99, settings);
    transport_test_peer a(pipe, e_pipe_end::a, 11, 22);
    transport_test_peer b(pipe, e_pipe_end::b, 22, 11);
    b.keep_messages(false);

    // One 64 KiB block on each sub-channel per iteration.
    std::vector<std::uint8_t> block(64 * 1024);
    for (std::size_t i = 0; i < block.size(); ++i)
    {
        block[i] = static_cast<std::uint8_t>(i * 13);
    }
    const std::uint64_t per_round = block.size() * transport_sub_channel_count;
    std::uint64_t simulated_ms = 0;
    for (auto _ : state)
    {
        const std::uint64_t target = b.delivered_bytes() + per_round;
        for (std::uint32_t s = 0; s < transport_sub_channel_count; ++s)
        {
            a.send(block, s);
        }
        while (b.delivered_bytes() < target)
        {
            a.pump();
            b.pump();
            pipe.advance(1);
            ++simulated_ms;
        }
    }
    const auto bytes = static_cast<double>(b.delivered_bytes());
    state.SetBytesProcessed(static_cast<std::int64_t>(b.delivered_bytes()));
    state.counters["sim_bytes_per_s"] =
        simulated_ms > 0 ? bytes * 1000.0 / static_cast<double>(simulated_ms) : 0.0;
    state.counters["datagrams"] = static_cast<double>(pipe.statistics().sent);
}
BENCHMARK(BM_FragmentAndReassemble)->Arg(0)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);

// A window of 256 one-fragment messages taken in by a channel and delivered, the packets in
// order (0) or in descending order (1); time per packet.
void BM_ReceiveWindow(benchmark::State& state)
{
    const bool descending = state.range(0) != 0;
    transport_channel channel;
    transport_packet packet;
    packet.kind = static_cast<std::uint8_t>(e_transport_packet_kind::data_fragment);
    packet.channel = 1;
    packet.payload.set_count(transport_fragment_size);
    std::memset(packet.payload.data(), 0x5A, transport_fragment_size);
    vx_owned_ptr<transport_packet> holder;
    std::uint16_t base = 0;
    for (auto _ : state)
    {
        for (std::uint32_t i = 0; i < transport_window; ++i)
        {
            packet.id = static_cast<std::uint16_t>(base + (descending ? transport_window - 1 - i : i));
            benchmark::DoNotOptimize(channel.take_received(transport_packet_view(packet)));
        }
        while (channel.take_message(holder))
        {
            benchmark::DoNotOptimize(holder->payload.data());
        }
        base = static_cast<std::uint16_t>(base + transport_window);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * transport_window);
}
BENCHMARK(BM_ReceiveWindow)->Arg(0)->Arg(1);

} // namespace
