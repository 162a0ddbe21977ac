#pragma once
// Messages of the physics code, on any thread, through the engine's log sink.

#include "engine/core/vx_log_output.h"

// The sink that receives physics messages; null restores the console. The sink must outlive
// its use; set it while no physics work runs.
void set_physics_log_output(vx_log_output* sink);
// Formats one message (printf rules) and hands it to the sink whole, line end included.
void physics_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
