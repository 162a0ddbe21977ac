/*
 * Names, ranks and identifies the calling thread through pthread, prctl and nice values, and
 * counts its cores from its affinity mask. Both naming functions first cut the name with the same
 * helper, because pthread_setname_np refuses a name that is too long instead of shortening it.
 */
#include "engine/platform/threads.h"

#include <cerrno>
#include <cstring>
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace platform
{

namespace
{

// The name cut to what the system keeps, without splitting a UTF-8 sequence.
std::string fit_name(const char* name)
{
    std::string s = name != nullptr ? name : "";
    if (s.size() <= thread_name_max)
        return s;
    std::size_t n = thread_name_max;
    // s[n] is the first byte to be dropped. While it is a continuation byte (10xxxxxx), the cut
    // moves back: after 14 ASCII bytes and a two-byte character, s[15] is a continuation byte, so
    // n becomes 14.
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
        --n;
    return s.substr(0, n);
}

} // namespace

bool set_current_thread_name(const char* name)
{
    const std::string fitted = fit_name(name);
    return pthread_setname_np(pthread_self(), fitted.c_str()) == 0;
}

void set_current_thread_name_fallback(const char* name)
{
    const std::string fitted = fit_name(name);
    prctl(PR_SET_NAME, reinterpret_cast<unsigned long>(fitted.c_str()), 0, 0, 0);
}

std::string current_thread_name()
{
    // One byte more than the longest name, for the terminating zero.
    char buffer[thread_name_max + 1] = {};
    if (pthread_getname_np(pthread_self(), buffer, sizeof buffer) != 0)
        return {};
    return buffer;
}

void spin_pause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    sched_yield();
#endif
}

bool raise_current_thread_priority()
{
    // Nice values are per thread on Linux; "above normal" is a few steps below the current value.
    const auto tid = static_cast<id_t>(current_thread_id());
    // -1 is also a valid nice value, so only errno, cleared beforehand, tells it from a failure.
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, tid);
    if (current == -1 && errno != 0)
        return false;
    // Clamped to -20, the lowest nice value: 0 asks for -5 and -18 asks for -20. At -20 nothing is
    // left to raise, so the result is false.
    const int wanted = current - 5 < -20 ? -20 : current - 5;
    if (wanted == current)
        return false;
    return setpriority(PRIO_PROCESS, tid, wanted) == 0;
}

std::uint64_t current_thread_id()
{
    return static_cast<std::uint64_t>(syscall(SYS_gettid));
}

unsigned usable_core_count()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
    {
        const int count = CPU_COUNT(&set);
        if (count > 0)
            return static_cast<unsigned>(count);
    }
    // hardware_concurrency may give 0 when the count is unknown, hence the floor of 1.
    const unsigned hardware = std::thread::hardware_concurrency();
    return hardware > 0 ? hardware : 1;
}

} // namespace platform
