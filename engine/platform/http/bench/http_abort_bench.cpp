// How long a stop waits for HTTP requests in flight: the release of abandoned requests, one running
// against a listener that never answers (its time-out never comes: the clock stands still) and the
// rest queued behind it on the worker. Reported as the counter stop_ms, from the release until the
// worker has let go of every request.

#include "engine/platform/http/vx_http_orphans.h"
#include "engine/platform/http/vx_http_queue.h"
#include "engine/platform/sockets.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>

namespace
{

void http_orphans_release(benchmark::State& state)
{
    // Connections wait in the listener's backlog: accepted by the system, never answered.
    platform::tcp_listener listener;
    std::string error;
    if (!listener.open_loopback(0, error))
    {
        state.SkipWithError(error.c_str());
        return;
    }
    vx_worker_thread worker(http_worker_name);
    const auto requests = static_cast<int>(state.range(0));
    double total_ms = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        vx_http_orphans orphans;
        {
            vx_http_queue_policy policy;
            policy.dispatch_interval_ms = 0;
            vx_http_queue queue(policy, [] { return 0u; });
            for (int i = 0; i < requests; ++i)
                queue.append_request(vx_string("127.0.0.1"), vx_string("/"), 1000, listener.port());
            (void)queue.post_waiting(worker);
            queue.hand_over_running(orphans);
        }
        // The first request is connected and polling by now.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        if (orphans.collect() != 0)
        {
            state.SkipWithError("a request ended before the stop");
            break;
        }
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        orphans.release();
        total_ms +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["stop_ms"] = benchmark::Counter(total_ms / static_cast<double>(state.iterations()));
}

} // namespace

BENCHMARK(http_orphans_release)->Arg(1)->Arg(16)->Iterations(20)->Unit(benchmark::kMillisecond);
