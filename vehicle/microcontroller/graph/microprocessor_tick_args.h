#pragma once
// microprocessor_tick_args: what the host's tick hands every block's evaluation, unchanged.

class c_microprocessor_script_services;

struct microprocessor_tick_args
{
    // The world's script services (memory pool, time budget, "http" worker); null where there are
    // none (the scripts then keep their own limits and make no HTTP requests).
    c_microprocessor_script_services* script_services = nullptr;
};
