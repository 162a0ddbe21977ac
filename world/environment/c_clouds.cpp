/*
 * Keeps a drifting population of clouds around an observer. init seeds the generator and fills the
 * list with clouds part-way through their lives; tick then tops the list up to the target, ages,
 * drifts and resizes the clouds, and drops those past their lifetime. Size follows age near both
 * ends of a life, so an unwanted cloud is pushed on in age and left to fade. The random draws
 * share one state, so processes agree only while they make the same draws in the same order.
 */
#include "world/environment/c_clouds.h"

#include "engine/core/math/vx_mat.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace
{

constexpr float cloud_pi = std::numbers::pi_v<float>;

// Brings an angle into -pi to pi. fmod keeps the sign of its input, so a negative remainder needs
// one more turn: -4 gives -0.858, then 5.425, and returns 2.283.
float cloud_wrapped_angle(float a)
{
    a = std::fmod(a + cloud_pi, 2.0f * cloud_pi);
    if (a < 0.0f)
        a += 2.0f * cloud_pi;
    return a - cloud_pi;
}

void rebuild_cloud(cloud_record& cloud)
{
    const vx_mat3 r = vx_mat3_rotation_y(cloud.heading) * vx_mat3_rotation_z(cloud.tilt) *
                      vx_mat3_rotation_y(cloud.spin_angle);
    vx_mat4 m;
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row)
            m.m[c * 4 + row] = r.m[c * 3 + row];
    cloud.rotation = m;
    cloud.rebuild_transform();
}

} // namespace

void c_clouds::load_meshes(vx_fair_mutex& file_lock, c_resource_manager_deferred& resources)
{
    for (std::uint32_t i = 0; i < mesh_total; ++i)
    {
        // The digit runs from 2 to 8; the fixed "0" before it suits one digit only.
        mesh_names[i] = vx_string(("meshes/cloud_0" + std::to_string(i + 2) + ".mesh").c_str());
        // The mesh cache reads below "rom/"; the meshes lie below its data folder.
        resources.get_mesh(file_lock, vx_string_concat(vx_string("data/"), mesh_names[i]), meshes[i]);
    }
}

void c_clouds::release_meshes(c_resource_manager_deferred& resources)
{
    for (vx_shared_ptr<c_resource_mesh>& mesh : meshes)
        resources.release_mesh(mesh);
}

void c_clouds::init(std::uint32_t seed, std::uint32_t target)
{
    target_count = std::min(target, max_clouds);
    state = seed;
    // The names are set here as well, so a process that skips load_meshes still has them.
    for (std::uint32_t i = 0; i < mesh_total; ++i)
        mesh_names[i] = vx_string(("meshes/cloud_0" + std::to_string(i + 2) + ".mesh").c_str());
    clouds.destroy();
    clouds.set_capacity(max_clouds);
    for (std::uint32_t i = 0; i < target_count; ++i)
    {
        cloud_record& cloud = clouds.emplace_back();
        spawn_cloud(cloud);
        // Ages stop at 80 % of the lifetime, so no cloud starts inside the fade-out, which begins
        // at 90 %.
        cloud.age = draw() * 0.8f * cloud.lifetime;
        cloud.scale = cloud.target_scale;
        // spawn_cloud built the transform at scale zero, so it is rebuilt with the full scale.
        rebuild_cloud(cloud);
    }
    built = true;
}

// The order of the draws is part of the result: swapping two lines changes this cloud and the ones
// after it.
void c_clouds::spawn_cloud(cloud_record& cloud)
{
    cloud = cloud_record{};
    // At least 1, because a mesh_count of zero would make the remainder below undefined.
    const std::uint32_t meshes_in_use = std::max(1u, mesh_count);
    cloud.mesh_index = draw_raw() % meshes_in_use;
    cloud.position.z = centre.z + (2.0 * draw() - 1.0) * radius;
    cloud.position.x = centre.x + (2.0 * draw() - 1.0) * radius;
    cloud.position.y = draw() * 700.0 + 300.0;
    // Higher clouds are larger and live longer. Height 300 gives m = 3 and a range of about 7.2 to
    // 14; height 1000 gives m = 10, with the upper base capped at 8, and about 63 to 147.
    const float m = static_cast<float>(cloud.position.y) / 100.0f;
    const float lo = std::pow(m, 1.8f);
    const float hi = std::pow(std::min(8.0f, m), 2.4f);
    for (float& axis : cloud.target_scale)
        axis = lo + (hi - lo) * draw();
    cloud.lifetime = (lo + (hi - lo) * draw()) * 1000.0f;
    float heading = std::atan(wind_z / wind_x);
    // Only a quotient that is not a number gets here, as with no wind at all (0 / 0); wind_x = 0
    // alone gives a quarter turn.
    if (!std::isfinite(heading))
        heading = 0.0f;
    // atan covers half the circle. Wind (-1, 1) gives -0.785, and adding pi turns it to 2.356, the
    // true direction.
    if (wind_x < 0.0f)
        heading += cloud_pi;
    cloud.heading = heading;
    cloud.tilt = (2.0f * draw() - 1.0f) * 0.1f * cloud_pi;
    cloud.spin_angle = draw() * 2.0f * cloud_pi;
    cloud.spin_rate = (2.0f * draw() - 1.0f) * 0.001f;
    cloud.age = 0.0f;
    cloud.scale = {0.0f, 0.0f, 0.0f};
    rebuild_cloud(cloud);
}

void c_clouds::drift(cloud_record& cloud, float rate, std::span<const cloud_swirl_source> tornadoes)
{
    double u = (0.1 + 0.4 * draw()) * wind_x;
    double v = (0.1 + 0.4 * draw()) * wind_z;
    for (const cloud_swirl_source& tornado : tornadoes)
    {
        const double dx = cloud.position.x - tornado.top.x;
        const double dz = cloud.position.z - tornado.top.z;
        const double e = std::sqrt(dx * dx + dz * dz);
        // The distance is a divisor below; the negated test also rejects NaN.
        if (!(e > 0.0) || !std::isfinite(e) || !std::isfinite(tornado.intensity))
            continue;
        // Full strength within 10 units, then falling with distance. At e = 100 and intensity 1, f
        // is 0.1, the sideways swirl is 5 and the outward push only 0.01.
        const double f = std::min(1.0, 10.0 / e);
        const double g = tornado.intensity;
        const double swirl_u = -(dz / e) * f * g * 50.0;
        const double swirl_v = (dx / e) * f * g * 50.0;
        u += (dx / e) * f * f * g + swirl_u;
        v += (dz / e) * f * f * g + swirl_v;
        const double strength = std::sqrt(swirl_u * swirl_u + swirl_v * swirl_v);
        const float turn = std::clamp(static_cast<float>(0.1 * f * strength), 0.0f, 1.0f);
        const auto target = static_cast<float>(std::atan2(swirl_v, swirl_u));
        // Wrapping the difference turns the cloud the short way round: from 3.0 to -3.0 is a step
        // of 0.283, not -6.
        cloud.heading =
            cloud_wrapped_angle(cloud.heading + turn * cloud_wrapped_angle(target - cloud.heading));
    }
    cloud.position.x += rate * u;
    cloud.position.z += rate * v;
}

void c_clouds::resize(cloud_record& cloud)
{
    const float d = cloud.age / cloud.lifetime;
    if (d < 0.1f || d > 0.9f)
    {
        // Both ends of the life are ramps: d = 0.05 and d = 0.95 each give half size. Past the
        // lifetime f is negative, hence the floor at zero.
        const float f = d < 0.1f ? d * 10.0f : (1.0f - d) * 10.0f;
        for (std::size_t i = 0; i < 3; ++i)
            cloud.scale[i] = std::max(0.0f, f * cloud.target_scale[i]);
        return;
    }
    // These three draws happen only in mid-life, so clouds must have equal ages on every process
    // for the generators to stay in step.
    for (float& axis : cloud.scale)
        axis = std::max(0.0f, axis + (2.0f * draw() - 1.0f) * 0.01f);
}

void c_clouds::tick(float rate, std::span<const cloud_swirl_source> tornadoes, const vx_vec3d& observer)
{
    if (!std::isfinite(rate))
        rate = 1.0f;
    target_count = std::min(target_count, max_clouds);
    centre = observer;
    while (clouds.size() < target_count)
        spawn_cloud(clouds.emplace_back());
    for (std::uint32_t i = 0; i < clouds.size(); ++i)
    {
        cloud_record& cloud = clouds.at(i);
        cloud.age += rate;
        if (i >= target_count)
        {
            const float d = cloud.age / cloud.lifetime;
            // A surplus cloud still growing jumps to the mirrored age: 0.05 becomes 0.95 of the
            // life, where the size is the same, so it shrinks without a visible jump.
            if (d < 0.1f)
                cloud.age = (1.0f - d) * cloud.lifetime;
            else if (d <= 0.9f)
            {
                // Signed 64-bit, as the difference is zero or negative here. The remainder is
                // folded into 0 to 9, so surplus clouds age at 1 to 10 times the rate and do not
                // all vanish together.
                const std::int64_t diff =
                    static_cast<std::int64_t>(target_count) - static_cast<std::int64_t>(i);
                cloud.age += rate * static_cast<float>(((diff % 10) + 10) % 10);
            }
        }
        drift(cloud, rate, tornadoes);
        resize(cloud);
        cloud.spin_angle += cloud.spin_rate;
        // Rebuilding takes no random draw, so skipping it does not part this process from the
        // others.
        if (drawn)
            rebuild_cloud(cloud);
    }
    for (std::uint32_t i = 0; i < clouds.size();)
    {
        cloud_record& cloud = clouds.at(i);
        const double dx = cloud.position.x - centre.x;
        const double dz = cloud.position.z - centre.z;
        // A cloud outside the circle is moved to the start of its fade-out rather than dropped in
        // full view.
        if (dx * dx + dz * dz > static_cast<double>(radius) * radius)
            cloud.age = std::max(cloud.age, 0.9f * cloud.lifetime);
        if (cloud.age > cloud.lifetime)
        {
            // The last cloud fills the gap and i stays put, so the moved cloud is checked next.
            if (i + 1 != clouds.size())
                cloud = clouds.back();
            clouds.pop_back();
            continue;
        }
        ++i;
    }
}
