#pragma once
// microprocessor_tick_args: what the host's tick hands every block's evaluation, unchanged. Empty
// until blocks need services of the host (the script blocks).

struct microprocessor_tick_args
{
};
