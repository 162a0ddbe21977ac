#include "engine/core/file_lock.h"

vx_fair_mutex& file_lock()
{
    static vx_fair_mutex lock;
    return lock;
}
