#pragma once
// What the client program's end-to-end tests share: the status line's picture check against the
// font's mask, and a fixture with a real server on loopback and the client under the GL tests'
// display, both in a temporary folder.

#include "client/app/host_server.h"
#include "client/tests/client_process.h"
#include "engine/core/data_file.h"
#include "engine/core/png_image.h"
#include "engine/platform/files.h"
#include "engine/platform/gpu/texture_file.h"
#include "engine/platform/ui/vx_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace client_end_to_end
{

using namespace std::chrono_literals;

using rgb = std::array<std::uint8_t, 3>;
constexpr rgb clear_colour{32, 48, 64};
// The game view's colour once the player is in the world (the frame pipeline's clear).
constexpr rgb game_view_colour{70, 110, 150};
constexpr rgb white{255, 255, 255};

// The white pixels of the text drawn with the font ("regular" or "small") at 16 px from the
// top-left corner, computed from the font's description and glyph texture; (x, y) with y from
// the top.
inline std::set<std::pair<int, int>> text_mask(const std::string& text,
                                               const std::string& font_name = "regular")
{
    vx_fair_mutex lock;
    vx_font font;
    font.read_xml(lock, data_location_rom, vx_string(("graphics/fonts/" + font_name + ".xml").c_str()));
    vx_texture_image image;
    EXPECT_FALSE(texture_file_read(image, lock, data_location_rom,
                                   vx_string(("graphics/fonts/" + font_name + "_0.txtr").c_str())));
    const vx_array<std::uint8_t>& texels = *image.first_block();
    std::set<std::pair<int, int>> mask;
    int pen = 16;
    std::uint32_t previous = 0;
    for (const char c : text)
    {
        const auto code = static_cast<std::uint32_t>(static_cast<unsigned char>(c));
        const vx_glyph* g = font.find_glyph(code);
        if (g == nullptr)
            continue;
        pen += font.get_kerning(previous, code);
        previous = code;
        const int tx = static_cast<int>(std::lround(g->u_left * font.scale_width));
        const int ty = static_cast<int>(std::lround((1.0f - g->v_top) * font.scale_height));
        for (int y = 0; y < g->height; ++y)
            for (int x = 0; x < g->width; ++x)
            {
                const int row = image.height - 1 - (ty + y);
                if (texels.at(static_cast<std::uint32_t>((row * image.width + tx + x) * 4 + 3)) == 255)
                    mask.insert({pen + g->xoffset + x, 16 + g->yoffset + y});
            }
        pen += g->xadvance;
    }
    return mask;
}

inline void write_expected(const std::string& path, const std::set<std::pair<int, int>>& mask, int width,
                           int height)
{
    vx_bitmap bitmap;
    image_buffer_init(bitmap, bitmap_format_rgba, static_cast<std::uint16_t>(width),
                      static_cast<std::uint16_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const rgb c = mask.count({x, height - 1 - y}) != 0 ? white : clear_colour;
            std::uint8_t* p = bitmap.pixels.data() + (y * width + x) * 4;
            p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = 255;
        }
    vx_array<std::uint8_t> encoded;
    encode_png(bitmap, encoded);
    (void)platform::write_file_atomic(path.c_str(), encoded.data(), encoded.size());
}

// A screenshot read back: (x, y) with y from the top.
struct client_picture
{
    vx_array<std::uint8_t> pixels;
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    [[nodiscard]] rgb at(int x, int top_y) const
    {
        const std::uint8_t* p = pixels.data() + ((height - 1 - top_y) * width + x) * 4;
        return rgb{p[0], p[1], p[2]};
    }
};

// The 1280 x 720 screenshot at the path.
inline void load_client_picture(const std::string& path, client_picture& out)
{
    vx_fair_mutex lock;
    ASSERT_TRUE(
        load_png_rgba(lock, vx_string(path.c_str()), out.pixels, out.width, out.height, data_location_path))
        << path;
    ASSERT_EQ(out.width, 1280u);
    ASSERT_EQ(out.height, 720u);
}

// The status line's box: the text's pixels grown by 2 on every side.
struct text_box
{
    int left = 1 << 20;
    int top = 1 << 20;
    int right = -1;
    int bottom = -1;

    [[nodiscard]] bool contains(int x, int y) const
    {
        return x >= left && x <= right && y >= top && y <= bottom;
    }
};

inline text_box box_of(const std::set<std::pair<int, int>>& mask)
{
    text_box box;
    for (const auto& [x, y] : mask)
    {
        box.left = std::min(box.left, x - 2);
        box.top = std::min(box.top, y - 2);
        box.right = std::max(box.right, x + 2);
        box.bottom = std::max(box.bottom, y + 2);
    }
    return box;
}

// The mean colour of rows first to last (both included), leaving out the pixels inside the box.
inline std::array<double, 3> rows_mean(const client_picture& picture, const text_box& box, int first,
                                       int last)
{
    std::array<double, 3> sum{};
    double count = 0.0;
    for (int y = first; y <= last; ++y)
        for (int x = 0; x < int(picture.width); ++x)
        {
            if (box.contains(x, y))
                continue;
            const rgb c = picture.at(x, y);
            for (std::size_t i = 0; i < 3; ++i)
                sum[i] += c[i];
            count += 1.0;
        }
    if (count == 0.0)
        return {};
    return {sum[0] / count, sum[1] / count, sum[2] / count};
}

// The console's lines that speak of an error, in any case.
inline std::string error_lines(const std::string& console)
{
    std::string found;
    std::istringstream lines(console);
    for (std::string line; std::getline(lines, line);)
    {
        std::string lower = line;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (lower.find("error") != std::string::npos)
            found += line + "\n";
    }
    return found;
}

// The screenshot is 1280 x 720, its corners are the clear colour, the text's pixels are white and
// every other pixel is the clear colour.
inline void expect_status_picture(const std::string& picture, const std::string& text,
                                  const rgb background = clear_colour)
{
    client_picture got;
    load_client_picture(picture, got);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const std::uint32_t width = got.width;
    const std::uint32_t height = got.height;
    const auto at = [&](int x, int top_y) { return got.at(x, top_y); };
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{1279, 0}, std::pair{0, 719}, std::pair{1279, 719}})
        EXPECT_EQ(at(x, y), background) << x << ", " << y;
    const std::set<std::pair<int, int>> mask = text_mask(text);
    EXPECT_GE(mask.size(), 150u);
    int wrong = 0;
    for (int y = 0; y < static_cast<int>(height); ++y)
        for (int x = 0; x < static_cast<int>(width); ++x)
            wrong += at(x, y) != (mask.count({x, y}) != 0 ? white : background) ? 1 : 0;
    EXPECT_EQ(wrong, 0) << "pixels differ from the mask of \"" << text << "\"; expected picture beside "
                        << picture;
    if (wrong != 0)
        write_expected(picture.substr(0, picture.size() - 4) + "_expected.png", mask, static_cast<int>(width),
                       static_cast<int>(height));
}

// The game view of the collected world behind the status line: the text's mask in white; outside
// it the sky's light over the top 72 rows (in each, the mean blue above the mean red by 20) and no
// pixel of the old stand-in colour game_view_colour or of the clear grey.
inline void expect_game_view_picture(const std::string& picture, const std::string& text)
{
    client_picture got;
    load_client_picture(picture, got);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const std::uint32_t width = got.width;
    const std::uint32_t height = got.height;
    const auto at = [&](int x, int top_y) { return got.at(x, top_y); };
    const rgb clear_grey{170, 170, 170};
    const std::set<std::pair<int, int>> mask = text_mask(text);
    EXPECT_GE(mask.size(), 150u);
    int wrong = 0;
    int stand_in = 0;
    for (int y = 0; y < static_cast<int>(height); ++y)
    {
        long red = 0;
        long blue = 0;
        int counted = 0;
        for (int x = 0; x < static_cast<int>(width); ++x)
        {
            const rgb c = at(x, y);
            if (mask.count({x, y}) != 0)
            {
                wrong += c != white ? 1 : 0;
                continue;
            }
            stand_in += c == game_view_colour || c == clear_grey ? 1 : 0;
            red += c[0];
            blue += c[2];
            ++counted;
        }
        if (y < 72 && counted > 0)
            EXPECT_GE(blue / counted - red / counted, 20) << "row " << y << " is not sky in " << picture;
    }
    EXPECT_EQ(wrong, 0) << "text pixels that are not white in " << picture;
    EXPECT_EQ(stand_in, 0) << "pixels of the old stand-in colour or the clear grey in " << picture;
}

inline std::size_t count_of(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The programs the tests run: the build's own, or the release builds named by
// MV_RELEASE_CLIENT_BINARY and MV_RELEASE_SERVER_BINARY (faster on a loaded machine).
inline std::string client_program(const char* variable, const char* built)
{
    const char* named = std::getenv(variable);
    return named != nullptr && *named != '\0' ? named : built;
}

class client_fixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::current_path(MV_SOURCE_DIR);
        m_root = platform::make_temp_folder("mv_client_");
        ASSERT_FALSE(m_root.empty());
        std::filesystem::create_directories(m_root + "/xdg");
    }
    void TearDown() override
    {
        stop_wardrobe_leavers();
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }

    // A server on loopback whose configuration file holds the port, these attributes and these
    // child elements (every other setting at its default); started and announced. Its world is the
    // same every run: a fixed seed (so the same weather) unless the attributes give one, and the
    // calendar's seasons off (no holiday snow by the date).
    std::unique_ptr<client_test_process> start_server(std::uint16_t port, const std::string& attributes = "",
                                                      const std::string& children = "")
    {
        std::filesystem::create_directories(m_root + "/server");
        const std::string seed = attributes.find("seed=") == std::string::npos ? "seed=\"7\" " : "";
        std::ofstream(m_root + "/server/server_config.xml")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<server_data port=\"" << port << "\" " << seed
            << attributes << (children.empty() ? "/>\n" : ">" + children + "</server_data>\n");
        auto server = std::make_unique<client_test_process>(
            client_program("MV_RELEASE_SERVER_BINARY", MV_SERVER_BINARY),
            std::vector<std::string>{"+server_dir", m_root + "/server", "+bind_ip", "127.0.0.1",
                                     "+test_no_season"},
            m_root + "/server.log");
        EXPECT_TRUE(server->wait_for_output("Server created.", 60s)) << server->output();
        return server;
    }

    // The shore add-on in the server's folder (client/tests/world_view_addon): each joining player
    // stands on island12's north shore facing out to sea; its vehicle is the project's marker raft.
    // A standing point other than the script's own ("{x, y, z}") takes its place.
    void install_world_view_addon(const std::string& standing_point = {})
    {
        const std::filesystem::path target = m_root + "/server/data/missions/world_view";
        std::filesystem::create_directories(target);
        const std::filesystem::path source =
            std::filesystem::path(MV_SOURCE_DIR) / "client/tests/world_view_addon";
        std::filesystem::copy_file(source / "playlist.xml", target / "playlist.xml");
        std::ifstream in(source / "script.lua");
        std::string script{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const std::string shore_line = "local shore = ";
        const std::size_t at = script.find(shore_line);
        ASSERT_NE(at, std::string::npos);
        if (!standing_point.empty())
            script.replace(at + shore_line.size(), script.find('\n', at) - at - shore_line.size(),
                           standing_point);
        std::ofstream(target / "script.lua") << script;
        std::filesystem::copy_file(std::filesystem::path(MV_SOURCE_DIR) / "rom/data/debris/marker_raft.xml",
                                   target / "vehicle_1.xml");
    }
    static constexpr const char* world_view_playlist =
        "<playlists><path path=\"data/missions/world_view\"/></playlists>";

    // What the server wrote to its console so far.
    [[nodiscard]] std::string server_console() const
    {
        std::ifstream in(m_root + "/server.log");
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // The client; a joining client that lands in the wardrobe (a fresh player) leaves it with
    // "Complete" unless `stay_in_wardrobe`.
    std::unique_ptr<client_test_process> run_client(const std::vector<std::string>& arguments,
                                                    const std::string& log, bool stay_in_wardrobe = false)
    {
        auto client = std::make_unique<client_test_process>(
            client_program("MV_RELEASE_CLIENT_BINARY", MV_CLIENT_BINARY), arguments, m_root + "/" + log,
            std::vector<std::string>{"XDG_DATA_HOME=" + m_root + "/xdg", "LIBGL_ALWAYS_SOFTWARE=1"});
        bool joins = false;
        for (const std::string& argument : arguments)
            joins = joins || argument == "--join" || argument == "--host";
        if (joins && !stay_in_wardrobe)
            m_wardrobe_leavers.emplace_back(
                [log_file = m_root + "/" + log, stop = m_stop]
                {
                    if (!wait_for_text(log_file, "marlinvale: Wardrobe ", *stop))
                        return;
                    // A click that lands before the buttons take input is lost: click again until
                    // the client is in the world.
                    for (int attempt = 0; attempt < 12 && !*stop; ++attempt)
                    {
                        (void)click_complete();
                        if (wait_for_text(log_file, "marlinvale: In world ", *stop, 5s))
                            return;
                    }
                });
        return client;
    }

    // The pixel centre of the wardrobe's "Complete" button in the 1280 x 720 window, from the top.
    static constexpr int complete_x = 1200;
    static constexpr int complete_y = 675;

    // Runs an xdotool command line; its exit status.
    static int xdotool(const std::string& arguments)
    {
        return std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str());
    }
    // Gives the program's window the keyboard focus, then runs `then` (xdotool commands) on it; the
    // status of the last attempt. A window found before X maps it refuses the focus (xdotool ends
    // with 1), so a refusal is tried again for up to 20 s; each attempt is bounded.
    static int focus_window_and(const std::string& then = "")
    {
        int status = -1;
        const auto end = std::chrono::steady_clock::now() + 20s;
        do
        {
            status = xdotool_bounded("search --sync --onlyvisible --name '^Marlinvale$' windowfocus --sync" +
                                     (then.empty() ? std::string() : " " + then));
            if (status == 0)
                return 0;
            std::this_thread::sleep_for(250ms);
        } while (std::chrono::steady_clock::now() < end);
        return status;
    }
    static int xdotool_bounded(const std::string& arguments)
    {
        return std::system(("timeout 10 xdotool " + arguments + " >/dev/null 2>&1").c_str());
    }
    // The pointer comes from beside the button on every attempt: a pointer already resting on it
    // moves no more, and a button the first move reached before the wardrobe took input would never
    // hear it. No focus wait: X delivers the click to the window under the pointer, and a loaded
    // display took the focus wait past the client's join limit.
    static int click_complete()
    {
        return xdotool("search --sync --name '^Marlinvale$' mousemove --sync " +
                       std::to_string(complete_x - 20) + " " + std::to_string(complete_y - 20) +
                       " mousemove --sync " + std::to_string(complete_x) + " " + std::to_string(complete_y) +
                       " click 1");
    }
    // Waits up to `limit` for the text in the file; false when stopped or out of time.
    static bool wait_for_text(const std::string& file, const std::string& text, const std::atomic<bool>& stop,
                              std::chrono::milliseconds limit = 60s)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!stop && std::chrono::steady_clock::now() < end)
        {
            std::ifstream in(file);
            std::stringstream content;
            content << in.rdbuf();
            if (content.str().find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    std::string m_root;

private:
    std::shared_ptr<std::atomic<bool>> m_stop = std::make_shared<std::atomic<bool>>(false);
    std::vector<std::jthread> m_wardrobe_leavers;

protected:
    // Lets the wardrobe watchers go (before the folder does).
    void stop_wardrobe_leavers()
    {
        *m_stop = true;
        m_wardrobe_leavers.clear();
    }
};

} // namespace client_end_to_end
