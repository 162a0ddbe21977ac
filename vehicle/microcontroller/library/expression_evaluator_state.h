#pragma once
// The scratch state of the microcontrollers' numeric expression evaluator. Each thread that
// evaluates (the vehicle tick workers, the editor) gets its own state, made on first use on that
// thread and released when the thread ends, so evaluations on two threads never share it.

#include "engine/core/vx_array.h"
#include "engine/core/vx_string.h"

#include <cstdint>

struct expression_token_slot
{
    std::uint32_t kind = 8;
    vx_string text;
    std::uint32_t value = 0;
};

struct expression_evaluator_state
{
    static constexpr std::uint32_t token_slot_count = 32;

    vx_string text;
    vx_array<expression_token_slot> tokens;
    std::uint32_t counter = 0;
};

// The calling thread's state: empty text, 32 token slots of kind 8 with empty texts and value 0,
// counter 0 when first made.
[[nodiscard]] expression_evaluator_state& expression_evaluator_shared();
