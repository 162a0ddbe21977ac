#include "world/environment/c_world_oil_map.h"

#include "engine/platform/gpu/c_resource_manager_deferred.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace
{

constexpr double oil_cell_size = 1000.0;
constexpr std::uint32_t oil_chunk_side = 8;

// A cell coordinate wrapped into 0 .. 255 (any finite value).
std::uint32_t wrap_cell(double cell)
{
    double m = std::fmod(cell, static_cast<double>(c_world_oil_map::cells_per_side));
    if (m < 0.0)
        m += c_world_oil_map::cells_per_side;
    return std::min(static_cast<std::uint32_t>(m), c_world_oil_map::cells_per_side - 1);
}

std::uint32_t next_cell(std::uint32_t cell)
{
    return (cell + 1) % c_world_oil_map::cells_per_side;
}

bool oil_position_usable(const vx_vec3d& position)
{
    return std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z) &&
           position.y <= c_world_oil_map::highest_reach;
}

} // namespace

void c_world_oil_map::build(c_resource_manager_deferred& resources)
{
    for (vx_array<std::uint32_t>& array : cells)
    {
        array.set_count(cells_per_side * cells_per_side);
        std::fill(array.begin(), array.end(), 0u);
    }
    update_counter = 0;
    current_array = 1;
    vx_array<std::uint8_t> blank(cells_per_side * cells_per_side);
    std::fill(blank.begin(), blank.end(), std::uint8_t{0});
    resources.create_texture_from_data(cells_per_side, cells_per_side, blank, textures[0], 1);
    texture_dirty = true;
}

void c_world_oil_map::release(c_resource_manager_deferred& resources)
{
    for (c_resource_handle& texture : textures)
        resources.queue_destroy_object(texture);
}

std::uint32_t* c_world_oil_map::live_cell(std::uint32_t x, std::uint32_t z)
{
    constexpr std::uint32_t count = cells_per_side * cells_per_side;
    const std::uint32_t chunk = x / oil_chunk_side + (z / oil_chunk_side) * (cells_per_side / oil_chunk_side);
    const std::uint32_t destination = current_array & 1u;
    vx_array<std::uint32_t>& live = cells[chunk < update_counter ? destination : destination ^ 1u];
    if (live.size() < count)
        return nullptr;
    return &live.at(x + cells_per_side * z);
}

float c_world_oil_map::cell_value(std::int64_t x, std::int64_t z)
{
    const std::lock_guard<std::mutex> guard(cell_lock);
    const std::uint32_t* cell =
        live_cell(wrap_cell(static_cast<double>(x)), wrap_cell(static_cast<double>(z)));
    return cell != nullptr ? std::bit_cast<float>(*cell) : 0.0f;
}

float c_world_oil_map::get_at(const vx_vec3d& position)
{
    if (!oil_position_usable(position))
        return 0.0f;
    const std::uint32_t cx = wrap_cell(std::floor(position.x / oil_cell_size + cells_per_side / 2));
    const std::uint32_t cz = wrap_cell(std::floor(position.z / oil_cell_size + cells_per_side / 2));
    const std::lock_guard<std::mutex> guard(cell_lock);
    float sum = 0.0f;
    for (const std::uint32_t z : {cz, next_cell(cz)})
    {
        for (const std::uint32_t x : {cx, next_cell(cx)})
        {
            if (const std::uint32_t* cell = live_cell(x, z))
                sum += std::bit_cast<float>(*cell);
        }
    }
    return sum;
}

void c_world_oil_map::add_at(const vx_vec3d& position, float amount, std::int32_t)
{
    if (!oil_position_usable(position) || !std::isfinite(amount))
        return;
    const double bx = position.x / oil_cell_size + cells_per_side / 2;
    const double bz = position.z / oil_cell_size + cells_per_side / 2;
    const double x0 = std::floor(bx);
    const double z0 = std::floor(bz);
    // Far out, x0 + 1 rounds to x0: the whole amount then goes to the next cell.
    const double wx0 = std::clamp(x0 + 1.0 - bx, 0.0, 1.0);
    const double wz0 = std::clamp(z0 + 1.0 - bz, 0.0, 1.0);
    const double wx[2] = {wx0, 1.0 - wx0};
    const double wz[2] = {wz0, 1.0 - wz0};
    const std::uint32_t xs[2] = {wrap_cell(x0), next_cell(wrap_cell(x0))};
    const std::uint32_t zs[2] = {wrap_cell(z0), next_cell(wrap_cell(z0))};
    const std::lock_guard<std::mutex> guard(cell_lock);
    for (int j = 0; j < 2; ++j)
    {
        for (int i = 0; i < 2; ++i)
        {
            std::uint32_t* cell = live_cell(xs[i], zs[j]);
            if (cell == nullptr)
                return;
            const float share = static_cast<float>(static_cast<double>(amount) * wx[i] * wz[j]);
            const float value = std::max(std::bit_cast<float>(*cell) + share, 0.0f);
            *cell = std::bit_cast<std::uint32_t>(std::isfinite(value) ? value : 0.0f);
        }
    }
}
