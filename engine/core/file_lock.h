#pragma once
// The one lock that serialises all file access of the process: every data-root, user-folder,
// compressed-file and image operation holds it for its whole body and never calls another operation
// that takes it while holding it.

#include "engine/core/vx_fair_mutex.h"

// The process-wide file lock, passed to every file operation that names it.
[[nodiscard]] vx_fair_mutex& file_lock();
