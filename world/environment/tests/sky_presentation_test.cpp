// The sky's star field and the lightning flash: the same stars from one seed, the empty caps, the
// bounded redraw, the flash and its fade, and the server's discarded GPU work.

#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "engine/platform/gpu/vx_resource_manager.h"
#include "world/environment/c_lightning_effect.h"
#include "world/environment/c_sky.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{

// Pins the star field to the bit and follows a lightning flash tick by tick. star_field generates
// vertices and indices from a seed in its constructor, and the tests read them as a checksum, as
// single quads or as directions averaged from four corners. The redraw test goes below that and
// compares draw_star with and without a limit on tries. The flash tests construct an effect,
// strike it and advance it through flash_tick, with scripted draws so that the values can be
// worked out in advance.
struct star_field
{
    explicit star_field(std::uint32_t seed, std::uint32_t max_tries = c_sky::max_direction_tries)
    {
        c_sky::generate_stars(seed, vertices, indices, max_tries);
    }
    std::uint64_t checksum() const
    {
        // Hashes raw memory, vertices first and then indices, so the result depends on the layout
        // of vx_vf_pos_clr as well as on the values. Each byte is xored in before the
        // multiplication, which makes the order of the bytes count.
        std::uint64_t h = 1469598103934665603ull;
        auto mix = [&](const void* data, std::size_t size)
        {
            const auto* bytes = static_cast<const std::uint8_t*>(data);
            for (std::size_t i = 0; i < size; ++i)
                h = (h ^ bytes[i]) * 1099511628211ull;
        };
        mix(vertices.data(), vertices.size() * sizeof(vx_vf_pos_clr));
        mix(indices.data(), indices.size() * sizeof(std::uint16_t));
        return h;
    }
    // The unit direction of star i: the centre of its four corners.
    vx_vec3 direction(std::uint32_t i) const
    {
        vx_vec3 c{0.0f, 0.0f, 0.0f};
        for (std::uint32_t k = 0; k < 4; ++k)
            c = c + vertices[i * 4 + k].position;
        const float length = std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
        return {c.x / length, c.y / length, c.z / length};
    }
    std::vector<vx_vf_pos_clr> vertices;
    std::vector<std::uint16_t> indices;
};

TEST(SkyStars, SameSeedSameStarsAndPinnedField)
{
    const star_field a(12345);
    const star_field b(12345);
    // Four vertices and six indices a star: 40000 / 4 and 60000 / 6 both give 10000. The highest
    // vertex number, 39999, still fits a 16-bit index.
    ASSERT_EQ(a.vertices.size(), 40000u);
    ASSERT_EQ(a.indices.size(), 60000u);
    EXPECT_EQ(a.checksum(), b.checksum());
    EXPECT_NE(a.checksum(), star_field(12346).checksum());
    // Two equal runs only show that the generator repeats itself; the pinned number also catches a
    // change to the algorithm, the vertex layout or the index order.
    EXPECT_EQ(a.checksum(), 15212293110368606249ull) << "pinned field of seed 12345";
    // The first star: brightness byte second, zeros above; the low byte of the state's high half.
    EXPECT_EQ(a.vertices[0].colour & 0xffff0000u, 0u);
    for (std::uint32_t k = 1; k < 4; ++k)
        EXPECT_EQ(a.vertices[k].colour, a.vertices[0].colour);
    // Quad i: 4i+1, 4i, 4i+3, 4i+3, 4i+2, 4i+1.
    const std::uint16_t expected[6] = {4 * 7 + 1, 4 * 7, 4 * 7 + 3, 4 * 7 + 3, 4 * 7 + 2, 4 * 7 + 1};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(a.indices[7 * 6 + k], expected[k]);
}

TEST(SkyStars, StarsFaceTheCentreOutsideTheCaps)
{
    const star_field field(12345);
    for (std::uint32_t i = 0; i < c_sky::star_count; ++i)
    {
        const vx_vec3 d = field.direction(i);
        // Straight-line distances from the unit direction to the poles (0, 0, 1) and (0, 0, -1),
        // not angles: a star at right angles to the axis gives sqrt(2) for both.
        const float plus = std::sqrt(d.x * d.x + d.y * d.y + (d.z - 1.0f) * (d.z - 1.0f));
        const float minus = std::sqrt(d.x * d.x + d.y * d.y + (d.z + 1.0f) * (d.z + 1.0f));
        ASSERT_GE(plus, c_sky::cap_plus_z - 1e-4f) << i;
        ASSERT_GE(minus, c_sky::cap_minus_z - 1e-4f) << i;
        // A square of half-size 20b facing the centre, 19000 out.
        const vx_vec3 p0 = field.vertices[i * 4].position;
        const vx_vec3 p2 = field.vertices[i * 4 + 2].position;
        const float b = static_cast<float>((field.vertices[i * 4].colour >> 8) & 0xffu) / 255.0f;
        const vx_vec3 diagonal = p2 - p0;
        const float diagonal_length =
            std::sqrt(diagonal.x * diagonal.x + diagonal.y * diagonal.y + diagonal.z * diagonal.z);
        // Half-size 20b makes the diagonal 40 * sqrt(2) * b, about 28.3 for b = 0.5. The tolerance
        // is one and a half steps of the 8-bit brightness, about 0.33, plus 0.05 for rounding far
        // from the centre.
        ASSERT_NEAR(diagonal_length, 40.0f * std::sqrt(2.0f) * b,
                    40.0f * std::sqrt(2.0f) / 255.0f * 1.5f + 0.05f)
            << i;
        ASSERT_NEAR(diagonal.x * d.x + diagonal.y * d.y + diagonal.z * d.z, 0.0f, 0.05f) << i;
        ASSERT_GE(b, 0.24f);
    }
}

TEST(SkyStars, BoundedRedrawMatchesUnboundedForThousandSeeds)
{
    // Over 1,000 seeds no star needs the bound: the bounded draws are the unbounded ones.
    std::uint32_t most_tries = 0;
    for (std::uint32_t seed = 0; seed < 1000; ++seed)
    {
        sky_generator bounded{seed * 7919u + 1u};
        sky_generator unbounded{seed * 7919u + 1u};
        for (std::uint32_t i = 0; i < c_sky::star_count; ++i)
        {
            const star_draw a = c_sky::draw_star(bounded, c_sky::max_direction_tries);
            const star_draw b = c_sky::draw_star(unbounded, 0);
            most_tries = std::max(most_tries, b.tries);
            ASSERT_EQ(a.colour, b.colour);
            ASSERT_EQ(a.direction.z, b.direction.z);
        }
        // Equal states show that both generators ran equally far; a difference here would shift
        // the stars that follow.
        ASSERT_EQ(bounded.state, unbounded.state) << seed;
    }
    EXPECT_LT(most_tries, c_sky::max_direction_tries);
    // More than one try shows that redraws did happen, without which the comparison would say
    // nothing about the bound.
    EXPECT_GT(most_tries, 1u);
    EXPECT_EQ(star_field(12345).checksum(), star_field(12345, 0).checksum());
}

// The server's deferred manager discards the sky and flash work: nothing leaks, no GL.
TEST(SkyStars, LoadQueuesOnlyDeferredWorkThatTheServerDiscards)
{
    vx_resource_manager manager;
    c_resource_manager_deferred resources;
    c_sky sky;
    sky.load(resources, {0.3f, 0.2f, 0.1f}, {0.2f, 0.5f, 0.8f}, 12345);
    c_lightning_effect lightning;
    lightning.construct();
    vx_fair_mutex file_lock;
    lightning.load_assets(nullptr, file_lock);
    EXPECT_TRUE(sky.loaded);
    for (const vx_shared_ptr<c_resource_mesh>& bolt : lightning.bolt_meshes)
        EXPECT_FALSE(bolt) << "no bolt mesh without a manager";
    EXPECT_EQ(sky.sphere_transform.m[0], 20000.0);
    EXPECT_EQ(std::strcmp(lightning.thunder_far[5].c_str(), "audio/fx5/lightning_far_06.ogg"), 0);
    sky.release(resources);
    lightning.release(resources);
    // Comes last so that it covers the work queued by the releases as well as by the loads.
    resources.discard_all(manager);
}

// Feeds the effect's two random inputs: value is the fixed intensity, and next hands out 0, 1, 2
// and so counts the bolts picked.
struct scripted_draws
{
    float value = 0.5f;
    std::uint32_t next = 0;
};

void flash_tick(c_lightning_effect& effect, scripted_draws& draws)
{
    effect.tick([&] { return draws.value; }, [&] { return draws.next++; });
}

TEST(LightningFlash, FifteenTicksThenFadeUntilOff)
{
    c_lightning_effect effect;
    effect.construct();
    EXPECT_FALSE(effect.light.is_on);
    EXPECT_EQ(effect.light.radius, 10000.0f);
    effect.strike({10.0, 300.0, -20.0});
    EXPECT_TRUE(effect.is_active());
    EXPECT_TRUE(effect.light.is_on);
    EXPECT_EQ(effect.flash_factor, 1.0f);
    EXPECT_EQ(effect.light.lightning_position.y, 300.0);
    scripted_draws draws;
    for (int t = 0; t < 15; ++t)
    {
        ASSERT_TRUE(effect.is_flashing()) << t;
        flash_tick(effect, draws);
        EXPECT_EQ(effect.flash_factor, 0.5f);
        // A draw of 0.5 gives a radius of about 5000.05. The last flashing tick is left out
        // because it already puts the full radius back, as checked after the loop.
        if (t < 14)
            EXPECT_NEAR(effect.light.radius, 10000.0f * (0.5f * 0.99999f + 0.00001f), 0.01f);
    }
    EXPECT_FALSE(effect.is_flashing());
    EXPECT_EQ(effect.light.radius, 10000.0f);
    EXPECT_EQ(effect.light.color.x, 90000.0f);
    // Bolts picked on ticks 0, 5 and 10.
    EXPECT_EQ(draws.next, 3u);
    // Replays the fade to find its length: 0.5 times 0.85 at each step falls below 0.0001 on step
    // 53. The effect must stay active for 52 ticks and go off on the next.
    float factor = 0.5f;
    int fade_ticks = 0;
    while (factor >= 0.0001f)
    {
        factor *= 0.85f;
        ++fade_ticks;
    }
    for (int t = 0; t < fade_ticks - 1; ++t)
    {
        flash_tick(effect, draws);
        ASSERT_TRUE(effect.is_active()) << t;
    }
    flash_tick(effect, draws);
    EXPECT_FALSE(effect.is_active());
    EXPECT_FALSE(effect.light.is_on);
}

TEST(LightningFlash, SecondStrikeRestartsTheFlash)
{
    c_lightning_effect effect;
    effect.construct();
    scripted_draws draws;
    effect.strike({});
    for (int t = 0; t < 9; ++t)
        flash_tick(effect, draws);
    EXPECT_EQ(effect.flash_counter, 9);
    // Struck again after 9 of 15 ticks: the counter restarts, so the flash needs 15 further ticks,
    // not 6.
    effect.strike({5.0, 0.0, 5.0});
    EXPECT_EQ(effect.flash_counter, 0);
    EXPECT_EQ(effect.flash_factor, 1.0f);
    for (int t = 0; t < 15; ++t)
        flash_tick(effect, draws);
    EXPECT_FALSE(effect.is_flashing());
    EXPECT_TRUE(effect.is_active());
    // An intensity draw of 0 still lights the bolt a little.
    effect.strike({});
    // Only the 0.00001 term is left of the intensity, a radius of about 0.1.
    draws.value = 0.0f;
    flash_tick(effect, draws);
    EXPECT_GT(effect.light.radius, 0.0f);
}

} // namespace
