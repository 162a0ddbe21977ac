#include "engine/platform/crash/crash_report_upload.h"

#include "engine/platform/crash/crash_reporter.h"
#include "engine/platform/files.h"
#include "engine/platform/sockets.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{

struct received_part
{
    std::string name;
    std::string filename;
    std::string content_type;
    std::string content;
};

// A cpp-httplib server on an ephemeral loopback port that records every multipart POST.
class form_server
{
public:
    form_server()
    {
        m_server.Post(".*",
                      [this](const httplib::Request& request, httplib::Response& response,
                             const httplib::ContentReader& read)
                      {
                          std::vector<received_part> parts;
                          read(
                              [&](const httplib::MultipartFormData& header)
                              {
                                  parts.push_back({header.name, header.filename, header.content_type, {}});
                                  return true;
                              },
                              [&](const char* data, std::size_t n)
                              {
                                  parts.back().content.append(data, n);
                                  return true;
                              });
                          std::lock_guard lock(m_mutex);
                          m_paths.push_back(request.path);
                          m_parts = std::move(parts);
                          response.set_content("thanks", "text/plain");
                      });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        EXPECT_GT(m_port, 0);
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!m_server.is_running() && std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~form_server()
    {
        m_server.stop();
        m_thread.join();
    }

    [[nodiscard]] std::string url(const char* path = "") const
    {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }
    std::vector<std::string> paths()
    {
        std::lock_guard lock(m_mutex);
        return m_paths;
    }
    std::vector<received_part> parts()
    {
        std::lock_guard lock(m_mutex);
        return m_parts;
    }

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<std::string> m_paths;
    std::vector<received_part> m_parts;
};

class CrashUploadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = platform::make_temp_folder("mv_crash_upload_");
        ASSERT_FALSE(m_folder.empty());
        m_folder += "/";
        crash_reporter_set_application("Marlinvale Server", "v1.8.8");
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }

    void put_dump(const std::string& bytes) const
    {
        std::ofstream(m_folder + "crash.dmp", std::ios::binary) << bytes;
    }
    [[nodiscard]] bool exists(const char* name) const { return std::filesystem::exists(m_folder + name); }
    [[nodiscard]] vx_string folder() const { return vx_string(m_folder.c_str()); }

    std::string m_folder;
};

const std::string dump_bytes = std::string("application: Marlinvale Server\n\0\xff binary", 40);

TEST_F(CrashUploadTest, PostsTheFourPartsInOrderAndRenamesTheDump)
{
    form_server server;
    put_dump(dump_bytes);
    vx_worker_thread worker("http");
    vx_owned_ptr<crash_report_upload_task> task = crash_report_upload_start(
        worker, vx_string(server.url().c_str()), vx_string("90071992547409921"), folder());
    ASSERT_TRUE(task);
    task->wait();
    EXPECT_EQ(task->result(), e_crash_upload_result::sent);

    EXPECT_EQ(server.paths(), std::vector<std::string>{"/crash_report/submit"});
    const std::vector<received_part> parts = server.parts();
    ASSERT_EQ(parts.size(), 4u);
    const received_part expected[] = {
        {"application_name", "", "", "Marlinvale Server"},
        {"application_version", "", "", "v1.8.8"},
        {"steam_id", "", "", "90071992547409921"},
        {"file", "crash.dmp", "application/octet-stream", dump_bytes},
    };
    for (std::size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(parts[i].name, expected[i].name) << i;
        EXPECT_EQ(parts[i].filename, expected[i].filename) << i;
        EXPECT_EQ(parts[i].content_type, expected[i].content_type) << i;
        EXPECT_EQ(parts[i].content, expected[i].content) << i;
    }
    EXPECT_FALSE(exists("crash.dmp"));
    EXPECT_TRUE(exists("crash.dmp.sent"));
}

TEST_F(CrashUploadTest, UnknownServerIdSendsAnEmptyPart)
{
    form_server server;
    put_dump("x");
    EXPECT_EQ(crash_report_upload(vx_string(server.url().c_str()), vx_string(), folder()),
              e_crash_upload_result::sent);
    const std::vector<received_part> parts = server.parts();
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[2].name, "steam_id");
    EXPECT_EQ(parts[2].content, "");
}

TEST_F(CrashUploadTest, PathOfTheUrlIsUsed)
{
    form_server server;
    put_dump("x");
    EXPECT_EQ(crash_report_upload(vx_string(server.url("/collect/crash").c_str()), vx_string("1"), folder()),
              e_crash_upload_result::sent);
    EXPECT_EQ(server.paths(), std::vector<std::string>{"/collect/crash"});
}

TEST_F(CrashUploadTest, NothingIsSentWithoutAUrlOrADump)
{
    form_server server;
    vx_worker_thread worker("http");
    put_dump(dump_bytes);
    EXPECT_FALSE(crash_report_upload_start(worker, vx_string(), vx_string("1"), folder()));
    EXPECT_EQ(crash_report_upload(vx_string(), vx_string("1"), folder()),
              e_crash_upload_result::not_configured);
    EXPECT_TRUE(exists("crash.dmp"));

    std::filesystem::remove(m_folder + "crash.dmp");
    EXPECT_FALSE(
        crash_report_upload_start(worker, vx_string(server.url().c_str()), vx_string("1"), folder()));
    EXPECT_EQ(crash_report_upload(vx_string(server.url().c_str()), vx_string("1"), folder()),
              e_crash_upload_result::no_dump);
    EXPECT_TRUE(server.paths().empty());
}

TEST_F(CrashUploadTest, UnreachableServerKeepsTheDumpForTheNextStart)
{
    std::uint16_t port = 0;
    {
        platform::tcp_listener listener;
        std::string error;
        ASSERT_TRUE(listener.open_loopback(0, error));
        port = listener.port();
    }
    put_dump("x");
    vx_worker_thread worker("http");
    const std::string url = "http://127.0.0.1:" + std::to_string(port);
    vx_owned_ptr<crash_report_upload_task> task =
        crash_report_upload_start(worker, vx_string(url.c_str()), vx_string("1"), folder());
    ASSERT_TRUE(task);
    task->wait();
    EXPECT_EQ(task->result(), e_crash_upload_result::failed);
    EXPECT_TRUE(exists("crash.dmp"));
    EXPECT_FALSE(exists("crash.dmp.sent"));
}

struct url_case
{
    const char* url;
    bool valid;
    const char* scheme_host_port;
    const char* path;
};

TEST(CrashReportUrl, OnlyPlainHttpUrlsAreTaken)
{
    const url_case cases[] = {
        {"http://127.0.0.1:8080", true, "http://127.0.0.1:8080", "/crash_report/submit"},
        {"http://crash.example.org/", true, "http://crash.example.org", "/crash_report/submit"},
        {"https://crash.example.org/in?x=1", true, "https://crash.example.org", "/in?x=1"},
        {"http://[::1]:99/a", true, "http://[::1]:99", "/a"},
        {"", false, "", ""},
        {"ftp://host/", false, "", ""},
        {"http://", false, "", ""},
        {"http:///path", false, "", ""},
        {"http://host:0/", false, "", ""},
        {"http://host:65536/", false, "", ""},
        {"http://host:99999999999/", false, "", ""},
        {"http://host:/", false, "", ""},
        {"http://user:secret@host/", false, "", ""},
        {"http://host/a b", false, "", ""},
        {"http://host/a\r\nX: y", false, "", ""},
        {"http://host/#part", false, "", ""},
        {"host:80", false, "", ""},
    };
    for (const url_case& c : cases)
    {
        crash_report_target target;
        EXPECT_EQ(crash_report_parse_url(vx_string(c.url), target), c.valid) << c.url;
        if (c.valid)
        {
            EXPECT_EQ(target.scheme_host_port, c.scheme_host_port) << c.url;
            EXPECT_EQ(target.path, c.path) << c.url;
        }
    }
}

} // namespace
