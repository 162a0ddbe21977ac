// Add-on script HTTP: one update of the request lists with 256 requests waiting and 10 posted to a
// worker that is busy elsewhere (nothing finishes, nothing more may be posted). budget_% is one
// update as a share of the 16.7 ms tick.

#include "scripting/http_request_lists.h"

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>

namespace
{

// Holds its worker until let go.
class http_bench_blocker final : public vx_thread_task
{
public:
    ~http_bench_blocker() override
    {
        let_go();
        wait_while_in_flight();
    }

    void run() override
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_go; });
    }

    void let_go()
    {
        std::lock_guard lock(m_mutex);
        m_go = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_go = false;
};

class http_bench_sink final : public vx_log_output
{
public:
    void write(const char*) override {}
    [[nodiscard]] const char* name() const override { return "http_bench_sink"; }
};

void BM_AddonHttpUpdate(benchmark::State& state)
{
    vx_worker_thread worker(http_worker_name);
    http_bench_blocker blocker;
    (void)worker.post(&blocker);
    http_bench_sink sink;
    http_request_lists lists(addon_http_default_ports);
    lists.bind(&worker, {1, 65535}, &sink);
    for (std::uint32_t i = 0; i < addon_http_max_waiting + addon_http_max_running; ++i)
        lists.get(8080, vx_string("/bench?value=1"));
    for (std::uint32_t i = 0; i < addon_http_max_running; ++i)
        lists.update({});
    std::uint64_t replies = 0;
    const http_request_lists::reply_handler count = [&](std::int32_t, const vx_string&, const vx_string&)
    { ++replies; };
    for (auto _ : state)
    {
        lists.update(count);
        benchmark::ClobberMemory();
    }
    state.counters["waiting"] = static_cast<double>(lists.waiting_count());
    state.counters["running"] = static_cast<double>(lists.running_count());
    state.counters["replies"] = static_cast<double>(replies);
    state.counters["budget_%"] = benchmark::Counter(
        (1.0 / 60.0) / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    blocker.let_go();
    lists.release();
}
BENCHMARK(BM_AddonHttpUpdate)->Unit(benchmark::kMicrosecond);

} // namespace
