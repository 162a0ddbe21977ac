#include "world/environment/c_scene_ocean.h"

#include "engine/core/vx_log_output.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "engine/serialise/vx_archive.h"
#include "world/environment/ocean_surface_memo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{

// The spectrum of a new world.
constexpr float start_amplitude = 0.00005f;
constexpr float start_choppiness = 1.0f;
constexpr float start_wind_x = 0.0f;
constexpr float start_wind_z = 5.0f;
constexpr std::array<float, 6> start_colours{3.0f / 255.0f, 5.0f / 255.0f, 6.0f / 255.0f,
                                             2.0f / 255.0f, 0.0f,          3.0f / 255.0f};
// The map is 256 cells of 1000 m.
constexpr float wave_map_metres = 256000.0f;
// Wind moves toward its target by at most this per tick, and not at all within the dead band.
constexpr float wind_step = 0.1f;
constexpr float wind_dead_band = 0.01f;
constexpr float amplitude_step = 0.01f;
// The field's time wraps every 200 s (12,000 ticks), a whole period of every wave: the field is
// unchanged and a float keeps its precision after days of uptime.
constexpr std::uint32_t field_period_ticks = 12000;
constexpr float ocean_ticks_per_second = 60.0f;
// With deferral on, fields stop being asked for ahead after this many ticks without a read.
constexpr std::uint32_t unread_ticks_before_deferral = 60;

} // namespace

c_scene_ocean::c_scene_ocean()
{
    ocean_build_profile_table(profile_table);
}

c_scene_ocean::~c_scene_ocean()
{
    destroy();
}

std::span<ocean_vertex, ocean_vertex_count> c_scene_ocean::vertex_array()
{
    if (vertices.size() != ocean_vertex_count)
        vertices.assign(ocean_vertex_count, ocean_vertex{});
    return std::span<ocean_vertex, ocean_vertex_count>(vertices.data(), ocean_vertex_count);
}

void c_scene_ocean::prepare_field(std::uint32_t world_seed)
{
    ocean_time = 0;
    patch_size = ocean_patch_size;
    amplitude = start_amplitude;
    built_amplitude = start_amplitude;
    target_amplitude = start_amplitude;
    choppiness = start_choppiness;
    wind_x = start_wind_x;
    built_wind_x = start_wind_x;
    target_wind_x = start_wind_x;
    wind_z = start_wind_z;
    built_wind_z = start_wind_z;
    target_wind_z = start_wind_z;
    spectrum_rebuilds = 0;
    colours = start_colours;

    std::uint32_t seed = world_seed;
    generate_gaussians(seed);
    build_spectrum(true);

    if (!grid_0)
        grid_0 = std::make_unique<ocean_lookup_grid>();
    if (!grid_1)
        grid_1 = std::make_unique<ocean_lookup_grid>();
    current_grid = grid_0.get();
    if (!wave_thread)
        wave_thread =
            std::make_unique<c_scene_ocean_wave_update_thread_object>(choppiness, vertex_array(), *grid_1);
}

void c_scene_ocean::start(std::uint32_t world_seed, const vx_array<std::uint8_t>* wave_map)
{
    if (thread_running != 0)
    {
        wave_thread->stop();
        wave_thread->free_previous_vertices();
        wave_thread->idle = 1;
        thread_running = 0;
    }
    wave_map_link = wave_map;
    wave_map_scale = 1.0f / wave_map_metres;
    m_render_built.reset();
    prepare_field(world_seed);
    if (m_resources != nullptr)
        build_render_indices(*m_resources);

    wave_thread->start();
    thread_running = 1;
    reset_deferral();
    compute_now(0.0f, *grid_1);
    m_start_checksum = field_checksum();
    // The start's own tick is not the first tick after a load: a restored event keeps its age for
    // the scene's first tick.
    const std::optional<std::uint32_t> restored = m_restored_age;
    m_restored_age.reset();
    tick(0);
    m_restored_age = restored;
}

void c_scene_ocean::start_without_thread(std::uint32_t world_seed)
{
    m_render_built.reset();
    prepare_field(world_seed);
    wave_thread->set_target_grid(*grid_1);
    wave_thread->clear_grid();
    wave_thread->compute_field(0.0f);
    wave_thread->keep_previous_vertices();
    current_grid = grid_1.get();
    m_start_checksum = field_checksum();
}

void c_scene_ocean::tick(std::uint32_t new_ocean_time)
{
    // The first tick after a load: the saved age on the new time, one tick older like every tick.
    if (m_restored_age)
    {
        event.base_time = new_ocean_time - (*m_restored_age + 1u);
        m_restored_age.reset();
    }
    // 1. The event.
    ocean_event_tick(event, new_ocean_time, floor_height);
    // 2-3. The field asked for last tick, made current; one only noted waits for its first query.
    if (thread_running != 0)
    {
        wave_thread->wait_until_idle();
        current_grid = current_grid == grid_1.get() ? grid_0.get() : grid_1.get();
        if (m_next_noted)
        {
            m_deferred = m_noted;
            m_next_noted = false;
            m_stale.store(true, std::memory_order_release);
        }
    }
    // 4. The time.
    ocean_time = new_ocean_time;
    // 5. Wind toward its target.
    const float dx = target_wind_x - wind_x;
    const float dz = target_wind_z - wind_z;
    const float distance = std::sqrt(dx * dx + dz * dz);
    if (distance > wind_dead_band && std::isfinite(distance))
    {
        const float step = std::min(distance, wind_step) / distance;
        wind_x += dx * step;
        wind_z += dz * step;
    }
    // 6. Amplitude toward its target.
    const float da = target_amplitude - amplitude;
    if (std::isfinite(da))
        amplitude += std::clamp(da, -amplitude_step, amplitude_step);
    // 7. The spectrum follows them; the Gaussians stay, so the field changes smoothly. A deferred
    // field was due with the spectrum before. While nobody reads the fields, the spectrum is built
    // when a field asked for with it is computed.
    const bool rebuild = !vertices.empty() &&
                         (amplitude != built_amplitude || wind_x != built_wind_x || wind_z != built_wind_z);
    const bool noted = thread_running != 0 && next_field_noted();
    if (rebuild)
    {
        built_amplitude = amplitude;
        built_wind_x = wind_x;
        built_wind_z = wind_z;
        ++spectrum_rebuilds;
        if (!noted)
        {
            compute_deferred();
            use_spectrum(built_spectrum());
        }
    }
    // 8. The next field.
    if (thread_running != 0)
        request_next(static_cast<float>(ocean_time % field_period_ticks) / ocean_ticks_per_second, noted);
}

bool c_scene_ocean::next_field_noted()
{
    if (m_read.exchange(false, std::memory_order_relaxed))
        m_unread_ticks = 0;
    else if (m_unread_ticks < unread_ticks_before_deferral)
        ++m_unread_ticks;
    return m_deferral && m_unread_ticks >= unread_ticks_before_deferral;
}

void c_scene_ocean::request_next(float seconds, bool noted)
{
    if (noted)
    {
        m_noted = {seconds, m_last_seconds, built_spectrum(), m_last_spectrum};
        m_next_noted = true;
    }
    else
    {
        // The thread's velocities need the current field's positions.
        compute_deferred();
        use_spectrum(built_spectrum());
        wave_thread->request(seconds, current_grid == grid_1.get() ? *grid_0 : *grid_1);
        m_thread_seconds = seconds;
        ++m_fields_computed;
    }
    m_last_seconds = seconds;
    m_last_spectrum = built_spectrum();
}

void c_scene_ocean::use_spectrum(const ocean_spectrum_values& values) const
{
    if (values == m_vertex_spectrum)
        return;
    // The vertices are the wave thread's input, written only while it is idle (as its own
    // computations are), also from a query's first read.
    const_cast<c_scene_ocean*>(this)->build_spectrum(values, false);
}

void c_scene_ocean::compute_now(float seconds, ocean_lookup_grid& grid) const
{
    wave_thread->request(seconds, grid);
    wave_thread->wait_until_idle();
    m_thread_seconds = seconds;
    ++m_fields_computed;
}

void c_scene_ocean::compute_deferred() const
{
    if (!m_stale.load(std::memory_order_acquire))
        return;
    const std::lock_guard lock(m_deferral_mutex);
    if (!m_stale.load(std::memory_order_relaxed))
        return;
    // The field before it again when the thread has moved on (or never computed it).
    if (m_thread_seconds != m_deferred.previous_seconds)
    {
        use_spectrum(m_deferred.previous_spectrum);
        compute_now(m_deferred.previous_seconds, *current_grid);
    }
    use_spectrum(m_deferred.spectrum);
    compute_now(m_deferred.seconds, *current_grid);
    m_stale.store(false, std::memory_order_release);
}

void c_scene_ocean::reset_deferral()
{
    m_next_noted = false;
    m_unread_ticks = 0;
    m_last_seconds = 0.0f;
    m_last_spectrum = built_spectrum();
    m_noted = {};
    m_deferred = {};
    m_stale.store(false, std::memory_order_relaxed);
    m_read.store(false, std::memory_order_relaxed);
    m_thread_seconds = 0.0f;
    m_fields_computed = 0;
}

void c_scene_ocean::destroy()
{
    if (thread_running != 0)
    {
        wave_thread->stop();
        wave_thread->free_previous_vertices();
        thread_running = 0;
    }
    reset_deferral();
    wave_thread.reset();
    current_grid = nullptr;
    grid_1.reset();
    grid_0.reset();
}

void c_scene_ocean::build_render_indices(c_resource_manager_deferred& resources)
{
    for (c_resource_handle& geometry : render_geometries)
    {
        if (geometry.object == nullptr)
            resources.create_geometry(geometry);
    }
    for (std::uint32_t level = 0; level < render_level_count; ++level)
    {
        const std::uint32_t n = ocean_fft_side >> level;
        const std::uint32_t stride = n + 1;
        const std::uint32_t count = n * n * 6;
        vx_array<std::uint8_t> bytes(count * static_cast<std::uint32_t>(sizeof(std::uint16_t)));
        std::uint32_t next = 0;
        for (std::uint32_t row = 0; row < n; ++row)
        {
            for (std::uint32_t column = 0; column < n; ++column)
            {
                const auto a = static_cast<std::uint16_t>(row * stride + column);
                const auto b = static_cast<std::uint16_t>(a + 1);
                const auto c = static_cast<std::uint16_t>(a + stride);
                const auto d = static_cast<std::uint16_t>(c + 1);
                for (const std::uint16_t index : {a, d, c, a, b, d})
                {
                    std::memcpy(bytes.data() + next * sizeof(std::uint16_t), &index, sizeof(index));
                    ++next;
                }
            }
        }
        if (render_geometries[level].object != nullptr)
            resources.queue_update_geometry_indices(render_geometries[level], bytes, count);
    }
}

void c_scene_ocean::render_level_vertices(std::span<const ocean_triangle_vertex> field, std::uint32_t level,
                                          std::vector<ocean_render_vertex>& out)
{
    out.clear();
    if (field.size() < ocean_vertex_count || level >= render_level_count)
        return;
    const std::uint32_t n = ocean_fft_side >> level;
    const std::uint32_t step = 1u << level;
    constexpr std::uint32_t last = ocean_vertex_side - 1;
    const auto at = [&](std::uint32_t row, std::uint32_t column) -> const vx_vec3d&
    { return field[row * ocean_vertex_side + column].position; };
    out.reserve(static_cast<std::size_t>(n + 1) * (n + 1));
    for (std::uint32_t r = 0; r <= n; ++r)
    {
        for (std::uint32_t c = 0; c <= n; ++c)
        {
            const std::uint32_t row = r * step;
            const std::uint32_t column = c * step;
            const vx_vec3d& p = at(row, column);
            const vx_vec3d along_x =
                at(row, std::min(column + 1, last)) - at(row, column > 0 ? column - 1 : 0);
            const vx_vec3d along_z = at(std::min(row + 1, last), column) - at(row > 0 ? row - 1 : 0, column);
            vx_vec3 normal{static_cast<float>(along_z.y * along_x.z - along_z.z * along_x.y),
                           static_cast<float>(along_z.z * along_x.x - along_z.x * along_x.z),
                           static_cast<float>(along_z.x * along_x.y - along_z.y * along_x.x)};
            const float length = normal.length();
            normal =
                std::isfinite(length) && length > 0.0f ? normal * (1.0f / length) : vx_vec3{0.0f, 1.0f, 0.0f};
            out.push_back({{static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)},
                           {static_cast<float>(c) / static_cast<float>(n),
                            static_cast<float>(r) / static_cast<float>(n)},
                           normal});
        }
    }
}

void c_scene_ocean::build_render_vertices(c_resource_manager_deferred& resources)
{
    if (current_grid == nullptr || m_render_built == ocean_time)
        return;
    // The first build after a start sends the index lists the same way: the start's own may wait
    // in a manager whose events run later than this one's.
    if (!m_render_built.has_value() && m_resources != nullptr)
        build_render_indices(resources);
    m_render_built = ocean_time;
    // A deferred field is computed first: the patches show this tick's sea.
    (void)surface_view();
    std::vector<ocean_render_vertex> level_vertices;
    for (std::uint32_t level = 0; level < render_level_count; ++level)
    {
        if (render_geometries[level].object == nullptr)
            continue;
        render_level_vertices(current_grid->vertices, level, level_vertices);
        if (level_vertices.empty())
            continue;
        const std::size_t size = level_vertices.size() * sizeof(ocean_render_vertex);
        vx_array<std::uint8_t> bytes(static_cast<std::uint32_t>(size));
        std::memcpy(bytes.data(), level_vertices.data(), size);
        resources.queue_update_geometry_vertex_bytes(render_geometries[level], bytes,
                                                     static_cast<std::uint32_t>(level_vertices.size()),
                                                     sizeof(ocean_render_vertex));
    }
}

void c_scene_ocean::serialise(vx_archive& archive, vx_xml_node* node, vx_log_output* log)
{
    if (archive.is_writing())
    {
        ocean_event saved = event;
        std::uint32_t time = ocean_time;
        ocean_event_serialise(archive, node, saved, time);
        return;
    }
    ocean_event read = event;
    std::uint32_t time = ocean_time;
    ocean_event_serialise(archive, node, read, time);
    const char* reason = nullptr;
    const std::optional<ocean_event> checked = ocean_event_checked(read, &reason);
    ocean_time = time;
    if (!checked)
    {
        if (log != nullptr)
        {
            char line[160];
            std::snprintf(line, sizeof(line),
                          "[WARNING] Saved ocean event refused (%s): the sea starts calm\n",
                          reason != nullptr ? reason : "unusable");
            log->write(line);
        }
        event = ocean_event{};
        m_restored_age.reset();
        return;
    }
    event = *checked;
    m_restored_age = time - event.base_time;
}

std::uint32_t c_scene_ocean::field_checksum() const
{
    if (vertices.size() != ocean_vertex_count)
        return 0;
    return ocean_field_checksum(vertices);
}

ocean_surface_view c_scene_ocean::surface_view() const
{
    compute_deferred();
    if (!m_read.load(std::memory_order_relaxed))
        m_read.store(true, std::memory_order_relaxed);
    return {current_grid, wave_map_link, wave_map_scale, ocean_time, &event, &profile_table};
}

ocean_surface_view c_scene_ocean::map_view() const
{
    return {nullptr, wave_map_link, wave_map_scale, ocean_time, &event, &profile_table};
}

ocean_surface_sample c_scene_ocean::get_surface(const vx_vec3d& position) const
{
    return ocean_surface_at_memo(surface_view(), position);
}

double c_scene_ocean::surface_height_at(const vx_vec3d& position) const
{
    return ocean_surface_at_memo(surface_view(), position).wave_height;
}

float c_scene_ocean::wave_scale_at(const vx_vec3d& position) const
{
    return ocean_get_wave_scale(map_view(), position);
}

vx_aabbd c_scene_ocean::event_render_bounds(const vx_aabbd& box) const
{
    return ocean_event_render_bounds(event, box);
}
