#pragma once
// A console line formatted as printf formats it, written by console_log_output, so through the
// process's console writer while one is set. Error lines of the engine and the world go this way
// instead of straight to standard output.

[[gnu::format(printf, 1, 2)]] void console_log_format(const char* format, ...);
