#pragma once
// The crash reporter: a handler for SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT that writes
// "crash.dmp" (application name and version, signal, fault address, thread, backtrace and the
// process's memory map; no memory contents) and then lets the process end by the same signal.
// The handler uses async-signal-safe calls only; everything it needs is prepared by the calls below.

// The file the handler writes, in the crash folder.
inline constexpr const char* crash_dump_file_name = "crash.dmp";
// The name a dump takes once it has been uploaded.
inline constexpr const char* crash_dump_sent_file_name = "crash.dmp.sent";

// Stores the application name and version text the dump and the upload carry (cut to 127 and 63
// bytes). Call before other threads run.
void crash_reporter_set_application(const char* name, const char* version);
[[nodiscard]] const char* crash_reporter_application_name();
[[nodiscard]] const char* crash_reporter_application_version();

// Sets the application texts, points the dump at the working folder (unless a folder was set),
// gives the calling thread an alternate signal stack and installs the handler. False when the
// system refused a part of it.
bool crash_reporter_install(const char* application_name, const char* version);

// The folder that receives "crash.dmp" from now on: "" for the working folder, otherwise a path that
// ends with '/'. False (and nothing changes) when the path does not fit.
bool crash_reporter_set_folder(const char* folder);

// The full path of the dump as the handler would write it now.
[[nodiscard]] const char* crash_reporter_dump_path();

// Gives the calling thread its own alternate signal stack, so that a stack overflow there still
// reaches the handler; released when the thread ends. The installing thread has one already.
bool crash_reporter_prepare_thread();
