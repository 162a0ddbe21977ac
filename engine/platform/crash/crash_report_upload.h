#pragma once
// The opt-in upload of a crash dump left by an earlier run. Only when the administrator configured a
// crash-report URL (no host is built in), the next start posts "crash.dmp" from the "http" worker as a
// multipart form and renames it "crash.dmp.sent". Never from inside the crash handler.
//
// The URL is "http://host[:port][/path]" or "https://…"; without a path the form goes to
// "/crash_report/submit". The form has four parts in this order: "application_name",
// "application_version", "steam_id" (the server's own 64-bit id as decimal text, empty while unknown)
// and "file" (the dump, file name "crash.dmp", type "application/octet-stream").

#include "engine/core/thread.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_string.h"

#include <cstdint>

// Where the form goes when the URL names no path.
inline constexpr const char* crash_report_default_path = "/crash_report/submit";
// Dumps are read up to this size; the rest is left out.
inline constexpr std::uint32_t crash_report_max_dump_bytes = 64u * 1024u * 1024u;

enum class e_crash_upload_result
{
    sent,           // the server answered (whatever it answered)
    not_configured, // empty URL: nothing sent
    no_dump,        // no "crash.dmp" in the folder: nothing sent
    bad_url,        // the URL is not one we post to: nothing sent
    failed,         // no answer (connection, sending or reading failed)
};

// The parts of an accepted URL.
struct crash_report_target
{
    vx_string scheme_host_port; // "http://host:port"
    vx_string path;
};

// Accepts "http" and "https" URLs with a host, an optional port 1 to 65535 and an optional path, and
// nothing with spaces, control bytes, user information or a fragment.
[[nodiscard]] bool crash_report_parse_url(const vx_string& url, crash_report_target& target);

// Reads "<folder>crash.dmp" (under the file lock) and posts the form to the URL, blocking until the
// answer or a time-out. The application texts come from crash_reporter_set_application. An empty
// folder is the working folder; otherwise it ends with '/'.
e_crash_upload_result crash_report_upload(const vx_string& url, const vx_string& server_id,
                                          const vx_string& folder);

// The upload as a task for the "http" worker: runs crash_report_upload and, once sent, renames the
// dump to "crash.dmp.sent".
class crash_report_upload_task final : public vx_thread_task
{
public:
    crash_report_upload_task(vx_string url, vx_string server_id, vx_string folder);
    ~crash_report_upload_task() override { wait_while_in_flight(); }

    void run() override;

    // Valid once the task is done.
    [[nodiscard]] e_crash_upload_result result() const { return m_result; }

private:
    vx_string m_url;
    vx_string m_server_id;
    vx_string m_folder;
    e_crash_upload_result m_result = e_crash_upload_result::failed;
};

// Posts the upload to the worker when a URL is set and "<folder>crash.dmp" exists; null otherwise
// (nothing is sent). The caller keeps the task until it is done; destroying it waits for the run.
[[nodiscard]] vx_owned_ptr<crash_report_upload_task> crash_report_upload_start(vx_worker_thread& http_worker,
                                                                               const vx_string& url,
                                                                               const vx_string& server_id,
                                                                               const vx_string& folder);
