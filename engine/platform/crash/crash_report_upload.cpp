#include "engine/platform/crash/crash_report_upload.h"

#include "engine/core/file_lock.h"
#include "engine/platform/crash/crash_reporter.h"
#include "engine/platform/files.h"

#include <httplib.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace
{

constexpr time_t connection_timeout_s = 5;
constexpr time_t transfer_timeout_s = 15;

bool has_unsafe_byte(std::string_view s)
{
    for (const char c : s)
    {
        const auto b = static_cast<unsigned char>(c);
        if (b <= 0x20 || b == 0x7F)
            return true;
    }
    return false;
}

// The decimal port of an authority, 1 to 65535.
bool valid_port(std::string_view digits)
{
    if (digits.empty() || digits.size() > 5)
        return false;
    std::uint32_t port = 0;
    for (const char c : digits)
    {
        if (c < '0' || c > '9')
            return false;
        port = port * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return port >= 1 && port <= 65535;
}

bool valid_authority(std::string_view authority)
{
    if (authority.empty() || authority.find('@') != std::string_view::npos)
        return false;
    std::string_view host = authority;
    if (authority.front() == '[')
    {
        // An IPv6 literal: "[…]" with an optional ":port".
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos || close < 2)
            return false;
        const std::string_view rest = authority.substr(close + 1);
        if (rest.empty())
            return true;
        return rest.front() == ':' && valid_port(rest.substr(1));
    }
    const std::size_t colon = authority.find(':');
    if (colon != std::string_view::npos)
    {
        host = authority.substr(0, colon);
        if (!valid_port(authority.substr(colon + 1)))
            return false;
    }
    return !host.empty();
}

std::string full_dump_path(const vx_string& folder, const char* name)
{
    std::string path(folder.view());
    path += name;
    return path;
}

// Under the file lock: the dump's bytes (at most the cap); false when it cannot be opened.
bool read_dump(const std::string& path, std::string& out)
{
    const vx_fair_mutex::guard lock = file_lock().lock();
    platform::file_reader reader;
    if (!reader.open(path.c_str()))
        return false;
    const std::uint64_t size = reader.size();
    out.resize(
        static_cast<std::size_t>(size < crash_report_max_dump_bytes ? size : crash_report_max_dump_bytes));
    out.resize(reader.read(out.data(), out.size()));
    return true;
}

} // namespace

bool crash_report_parse_url(const vx_string& url, crash_report_target& target)
{
    const std::string_view text = url.view();
    if (text.empty() || has_unsafe_byte(text) || text.find('#') != std::string_view::npos)
        return false;
    const std::size_t separator = text.find("://");
    if (separator == std::string_view::npos)
        return false;
    const std::string_view scheme = text.substr(0, separator);
    if (scheme != "http" && scheme != "https")
        return false;
    const std::string_view rest = text.substr(separator + 3);
    const std::size_t slash = rest.find('/');
    const std::string_view authority = rest.substr(0, slash);
    if (!valid_authority(authority) || authority.find('?') != std::string_view::npos)
        return false;
    const std::string_view path = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);

    const std::string scheme_host_port(text.substr(0, separator + 3 + authority.size()));
    target.scheme_host_port = vx_string(scheme_host_port.c_str());
    if (path.empty() || path == "/")
    {
        target.path = vx_string(crash_report_default_path);
    }
    else
    {
        target.path = vx_string();
        target.path.assign_bytes(path.data(), static_cast<std::uint32_t>(path.size()));
    }
    return true;
}

e_crash_upload_result crash_report_upload(const vx_string& url, const vx_string& server_id,
                                          const vx_string& folder)
{
    if (url.is_empty())
        return e_crash_upload_result::not_configured;
    crash_report_target target;
    if (!crash_report_parse_url(url, target))
        return e_crash_upload_result::bad_url;
    std::string dump;
    if (!read_dump(full_dump_path(folder, crash_dump_file_name), dump))
        return e_crash_upload_result::no_dump;

    httplib::Client client(std::string(target.scheme_host_port.view()));
    if (!client.is_valid())
        return e_crash_upload_result::bad_url;
    client.set_connection_timeout(connection_timeout_s, 0);
    client.set_read_timeout(transfer_timeout_s, 0);
    client.set_write_timeout(transfer_timeout_s, 0);

    const httplib::MultipartFormDataItems items = {
        {"application_name", crash_reporter_application_name(), "", ""},
        {"application_version", crash_reporter_application_version(), "", ""},
        {"steam_id", std::string(server_id.view()), "", ""},
        {"file", std::move(dump), crash_dump_file_name, "application/octet-stream"},
    };
    const httplib::Result answer = client.Post(std::string(target.path.view()), items);
    return answer ? e_crash_upload_result::sent : e_crash_upload_result::failed;
}

crash_report_upload_task::crash_report_upload_task(vx_string url, vx_string server_id, vx_string folder)
    : m_url(std::move(url)), m_server_id(std::move(server_id)), m_folder(std::move(folder))
{
}

void crash_report_upload_task::run()
{
    m_result = crash_report_upload(m_url, m_server_id, m_folder);
    if (m_result != e_crash_upload_result::sent)
        return;
    const vx_fair_mutex::guard lock = file_lock().lock();
    const std::string from = full_dump_path(m_folder, crash_dump_file_name);
    const std::string to = full_dump_path(m_folder, crash_dump_sent_file_name);
    std::rename(from.c_str(), to.c_str());
}

vx_owned_ptr<crash_report_upload_task> crash_report_upload_start(vx_worker_thread& http_worker,
                                                                 const vx_string& url,
                                                                 const vx_string& server_id,
                                                                 const vx_string& folder)
{
    if (url.is_empty())
        return {};
    {
        const vx_fair_mutex::guard lock = file_lock().lock();
        if (!platform::file_readable(full_dump_path(folder, crash_dump_file_name).c_str()))
            return {};
    }
    auto task = vx_make_owned<crash_report_upload_task>(url, server_id, folder);
    http_worker.post(task.get());
    return task;
}
