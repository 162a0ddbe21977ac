// The sonar's contact merge against the pairwise merge it replaced, kept here as the reference:
// on random scenes of many shapes the grid-searched merge lists the same contacts in the same
// order, with bit-identical positions, directions and strengths.
#include "vehicle/components/sonar_contact_merge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace
{
namespace sonar_contact_merge_test
{

constexpr float least_listed = 0.01f;

// The merge as it was: every contact in turn tests all later ones, sixteen at a time, and folds
// the first close one of non-zero strength; then the whole list is sorted.
class pairwise_merge
{
public:
    void run(std::vector<sonar_contact>& heard)
    {
        const std::size_t n = heard.size();
        m_dx.resize(n);
        m_dy.resize(n);
        m_dz.resize(n);
        m_strength.resize(n);
        for (std::size_t i = 0; i < n; ++i)
        {
            m_dx[i] = heard[i].direction.x;
            m_dy[i] = heard[i].direction.y;
            m_dz[i] = heard[i].direction.z;
            m_strength[i] = heard[i].strength;
        }
        for (std::size_t i = 0; i < n; ++i)
            merge_into(heard, i);
        for (std::size_t i = 0; i < n; ++i)
        {
            heard[i].direction = {m_dx[i], m_dy[i], m_dz[i]};
            heard[i].strength = m_strength[i];
        }
        std::sort(heard.begin(), heard.end(),
                  [](const sonar_contact& a, const sonar_contact& b)
                  { return a.strength != b.strength ? a.strength > b.strength : a.order < b.order; });
    }

private:
    void merge_into(std::vector<sonar_contact>& heard, std::size_t i)
    {
        constexpr std::size_t block = 16;
        const std::size_t n = heard.size();
        sonar_contact& a = heard[i];
        std::size_t from = i + 1;
        while (from < n)
        {
            const std::size_t end = std::min(n, from + block);
            const float ax = m_dx[i];
            const float ay = m_dy[i];
            const float az = m_dz[i];
            unsigned char close_to[block];
            for (std::size_t k = 0; k < end - from; ++k)
            {
                const float dx = ax - m_dx[from + k];
                const float dy = ay - m_dy[from + k];
                const float dz = az - m_dz[from + k];
                close_to[k] = static_cast<unsigned char>(
                    static_cast<unsigned char>(dx * dx + dy * dy + dz * dz < 0.01f) &
                    static_cast<unsigned char>(m_strength[from + k] != 0.0f));
            }
            for (std::size_t k = end - from; k < block; ++k)
                close_to[k] = 0;
            std::uint64_t low = 0;
            std::uint64_t high = 0;
            std::memcpy(&low, close_to, sizeof low);
            std::memcpy(&high, close_to + sizeof low, sizeof high);
            if ((low | high) == 0)
            {
                from = end;
                continue;
            }
            const std::size_t hit = low != 0 ? static_cast<std::size_t>(std::countr_zero(low)) / 8
                                             : 8 + static_cast<std::size_t>(std::countr_zero(high)) / 8;
            const std::size_t j = from + hit;
            const float total = m_strength[i] + m_strength[j];
            const double w = total > 0.0f ? m_strength[j] / total : 0.0;
            const sonar_contact& b = heard[j];
            a.position = {a.position.x + (b.position.x - a.position.x) * w,
                          a.position.y + (b.position.y - a.position.y) * w,
                          a.position.z + (b.position.z - a.position.z) * w};
            m_dx[i] = static_cast<float>(m_dx[i] + (m_dx[j] - m_dx[i]) * w);
            m_dy[i] = static_cast<float>(m_dy[i] + (m_dy[j] - m_dy[i]) * w);
            m_dz[i] = static_cast<float>(m_dz[i] + (m_dz[j] - m_dz[i]) * w);
            m_strength[i] = total;
            m_strength[j] = 0.0f;
            from = j + 1;
        }
    }

    std::vector<float> m_dx;
    std::vector<float> m_dy;
    std::vector<float> m_dz;
    std::vector<float> m_strength;
};

// A contact heard from the origin at `position`, its direction the unit vector as the sonar makes
// it (zero at the origin itself).
sonar_contact heard_at(const vx_vec3d& position, float strength, std::uint32_t order)
{
    sonar_contact c;
    c.position = position;
    c.strength = strength;
    c.order = order;
    const double length = position.length();
    if (length > 0.0)
        c.direction = {static_cast<float>(position.x / length), static_cast<float>(position.y / length),
                       static_cast<float>(position.z / length)};
    return c;
}

struct scene_case
{
    const char* name;
    std::size_t count;
    // Where the k-th contact lies and how strong it is.
    std::function<sonar_contact(std::mt19937&, std::uint32_t)> make;
};

double uniform(std::mt19937& random, double low, double high)
{
    return std::uniform_real_distribution<double>(low, high)(random);
}

float strength_of(std::mt19937& random)
{
    return static_cast<float>(uniform(random, 0.001, 3.0));
}

vx_vec3d on_sphere(std::mt19937& random, double reach)
{
    const double y = uniform(random, -1.0, 1.0);
    const double angle = uniform(random, 0.0, 6.283185307179586);
    const double r = std::sqrt(1.0 - y * y);
    return {r * std::cos(angle) * reach, y * reach, r * std::sin(angle) * reach};
}

// Noise around a ring at about the sonar's depth, as engines about a listening buoy.
sonar_contact ring_contact(std::mt19937& random, std::uint32_t k)
{
    const double angle = uniform(random, 0.0, 6.283185307179586);
    const double reach = uniform(random, 200.0, 1200.0);
    return heard_at({std::sin(angle) * reach, 1.0, std::cos(angle) * reach}, strength_of(random), k);
}

sonar_contact sphere_contact(std::mt19937& random, std::uint32_t k)
{
    return heard_at(on_sphere(random, uniform(random, 10.0, 2000.0)), strength_of(random), k);
}

// Around six directions, each within 0.15 of its centre: long chains of folds that drift.
sonar_contact cluster_contact(std::mt19937& random, std::uint32_t k)
{
    static const vx_vec3d centres[] = {{1, 0, 0},      {0, 0, 1},  {0.6, -0.8, 0},
                                       {-0.7, 0, 0.7}, {0, -1, 0}, {0.577, 0.577, -0.577}};
    const vx_vec3d c = centres[std::uniform_int_distribution<int>(0, 5)(random)];
    const vx_vec3d d{c.x + uniform(random, -0.15, 0.15), c.y + uniform(random, -0.15, 0.15),
                     c.z + uniform(random, -0.15, 0.15)};
    return heard_at({d.x * 300.0, d.y * 300.0, d.z * 300.0}, strength_of(random), k);
}

// Clusters where a third are silent (above the surface: strength 0, still taking later ones in
// their turn) and some lie at the sonar itself (no direction).
sonar_contact silent_contact(std::mt19937& random, std::uint32_t k)
{
    sonar_contact c = cluster_contact(random, k);
    const int kind = std::uniform_int_distribution<int>(0, 9)(random);
    if (kind < 3)
        c.strength = 0.0f;
    else if (kind == 3)
        c = heard_at({0.0, 0.0, 0.0}, c.strength, k);
    return c;
}

// Few distinct strengths, so that many ties fall back on arrival order.
sonar_contact tied_contact(std::mt19937& random, std::uint32_t k)
{
    static const float strengths[] = {0.25f, 0.5f, 1.0f};
    sonar_contact c = cluster_contact(random, k);
    c.strength = strengths[std::uniform_int_distribution<int>(0, 2)(random)];
    return c;
}

// Directions on the grid's cell edges (multiples of 1/8) and on the axes, a hair either side.
sonar_contact edge_contact(std::mt19937& random, std::uint32_t k)
{
    const auto edge = [&random]
    {
        const double step = std::uniform_int_distribution<int>(-8, 8)(random) / 8.0;
        const int side = std::uniform_int_distribution<int>(-1, 1)(random);
        return step + side * 1e-7;
    };
    sonar_contact c;
    c.direction = {static_cast<float>(edge()), static_cast<float>(edge()), static_cast<float>(edge())};
    c.position = {c.direction.x * 500.0, c.direction.y * 500.0, c.direction.z * 500.0};
    c.strength = strength_of(random);
    c.order = k;
    return c;
}

// Weak contacts around the listing floor, which only some folds lift above it.
sonar_contact weak_contact(std::mt19937& random, std::uint32_t k)
{
    sonar_contact c = cluster_contact(random, k);
    c.strength = static_cast<float>(uniform(random, 0.002, 0.012));
    return c;
}

// Everything in nearly one direction.
sonar_contact crowd_contact(std::mt19937& random, std::uint32_t k)
{
    return heard_at({uniform(random, -1.0, 1.0), uniform(random, -1.0, 1.0), 100.0}, strength_of(random), k);
}

void expect_same_bits(float a, float b, const char* what, std::size_t k)
{
    EXPECT_EQ(std::bit_cast<std::uint32_t>(a), std::bit_cast<std::uint32_t>(b)) << what << " of listed " << k;
}

void expect_same_bits(double a, double b, const char* what, std::size_t k)
{
    EXPECT_EQ(std::bit_cast<std::uint64_t>(a), std::bit_cast<std::uint64_t>(b)) << what << " of listed " << k;
}

TEST(sonar_contact_merge, lists_what_the_pairwise_merge_lists)
{
    const std::vector<scene_case> cases = {
        {"one contact", 1, sphere_contact},
        {"ring of 256", 256, ring_contact},
        {"sphere of 256", 256, sphere_contact},
        {"clusters of 256", 256, cluster_contact},
        {"clusters of 600", 600, cluster_contact},
        {"silent and directionless among clusters", 256, silent_contact},
        {"tied strengths", 256, tied_contact},
        {"cell edges and axes", 256, edge_contact},
        {"weak near the listing floor", 256, weak_contact},
        {"one crowded direction", 256, crowd_contact},
    };
    sonar_contact_merge merge;
    pairwise_merge reference;
    for (const scene_case& c : cases)
    {
        for (std::uint32_t seed = 1; seed <= 12; ++seed)
        {
            SCOPED_TRACE(testing::Message() << c.name << ", seed " << seed);
            std::mt19937 random(seed);
            std::vector<sonar_contact> heard;
            for (std::uint32_t k = 0; k < c.count; ++k)
                heard.push_back(c.make(random, k));
            std::vector<sonar_contact> expected = heard;
            reference.run(expected);
            std::erase_if(expected, [](const sonar_contact& e) { return !(e.strength > least_listed); });

            const std::size_t listed = merge.run(heard, least_listed);
            EXPECT_EQ(listed, expected.size());
            for (std::size_t k = 0; k < std::min(listed, expected.size()); ++k)
            {
                EXPECT_EQ(heard[k].order, expected[k].order) << "listed " << k;
                expect_same_bits(heard[k].strength, expected[k].strength, "strength", k);
                expect_same_bits(heard[k].direction.x, expected[k].direction.x, "direction x", k);
                expect_same_bits(heard[k].direction.y, expected[k].direction.y, "direction y", k);
                expect_same_bits(heard[k].direction.z, expected[k].direction.z, "direction z", k);
                expect_same_bits(heard[k].position.x, expected[k].position.x, "position x", k);
                expect_same_bits(heard[k].position.y, expected[k].position.y, "position y", k);
                expect_same_bits(heard[k].position.z, expected[k].position.z, "position z", k);
            }
        }
    }
}

// A silent contact still takes the later ones near it in its turn: it becomes the first of them
// (its arrival order listed with their strength), and a contact it took is not taken again.
TEST(sonar_contact_merge, a_silent_contact_takes_later_ones_in_its_turn)
{
    std::vector<sonar_contact> heard = {
        heard_at({100.0, 0.0, 0.0}, 0.0f, 0),
        heard_at({0.0, 0.0, 100.0}, 0.5f, 1),
        heard_at({100.0, 0.0, 1.0}, 2.0f, 2),
        heard_at({100.0, 0.0, 2.0}, 1.0f, 3),
    };
    sonar_contact_merge merge;
    ASSERT_EQ(merge.run(heard, least_listed), 2u);
    EXPECT_EQ(heard[0].order, 0u);
    EXPECT_EQ(heard[0].strength, 3.0f);
    EXPECT_NEAR(heard[0].position.z, 1.0 + (2.0 - 1.0) / 3.0, 1e-6);
    EXPECT_EQ(heard[1].order, 1u);
    EXPECT_EQ(heard[1].strength, 0.5f);
}

} // namespace sonar_contact_merge_test
} // namespace
