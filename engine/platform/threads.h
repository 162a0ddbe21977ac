#pragma once
// Platform seam: naming, priority and identity of threads.

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform
{

// Longest thread name the system keeps, in bytes; longer names are cut at a character boundary.
inline constexpr std::size_t thread_name_max = 15;

// Gives the calling thread its name (visible to debuggers and in /proc/<pid>/task/<tid>/comm).
// True when the system took it.
bool set_current_thread_name(const char* name);

// The second way to name the calling thread, used when the first one fails. Reports nothing.
void set_current_thread_name_fallback(const char* name);

// The calling thread's name as the system keeps it; empty when it cannot be read.
std::string current_thread_name();

// Raises the calling thread to the "above normal" level where the system allows it (a lower nice value).
// Best effort: true when the level was changed.
bool raise_current_thread_priority();

// One turn of a loop that waits without sleeping: tells the core that the thread spins.
void spin_pause();

// The system's id of the calling thread.
std::uint64_t current_thread_id();

// The cores the calling thread may run on (its affinity: a server started on a share of the
// machine sizes its pools to that share); the machine's count when the affinity cannot be read,
// at least 1.
unsigned usable_core_count();

} // namespace platform
