#include "vehicle/components/sonar_contact_merge.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace
{

constexpr std::size_t merge_slabs = sonar_contact_merge::slabs_per_axis;
// Runs of three neighbouring slabs on an axis, named by their first slab.
constexpr std::size_t merge_runs = merge_slabs - 2;
// A little over the merge distance, so that rounding in the squared test never reaches past the
// slabs searched. Twice this is under two slabs, so three slabs from the lower end cover it.
constexpr float merge_reach = 0.1001f;
static_assert(2.0 * merge_reach < 2.0 * 2.0 / merge_slabs);

// The slab on one axis of a finite coordinate; coordinates outside [-1, 1] take the edge slabs.
inline std::size_t merge_slab(float x)
{
    return static_cast<std::size_t>(
        std::min(std::max((x + 1.0f) * (merge_slabs / 2), 0.0f), merge_slabs - 1.0f));
}

// The first of the three slabs searched about a coordinate: they hold every slab within reach.
inline std::size_t merge_first_slab(float x)
{
    constexpr float low = 1.0f - merge_reach;
    constexpr auto last = static_cast<float>(merge_runs - 1);
    return static_cast<std::size_t>(std::min(std::max((x + low) * (merge_slabs / 2), 0.0f), last));
}

inline bool merge_finite(float x, float y, float z)
{
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}

} // namespace

void sonar_contact_merge::reserve(std::size_t count)
{
    m_dx.reserve(count);
    m_dy.reserve(count);
    m_dz.reserve(count);
    m_strength.reserve(count);
    const std::size_t words = (count + 63) / 64;
    m_free.reserve(words);
    m_slabs.reserve(3 * merge_slabs * words);
    m_runs.reserve(3 * merge_runs * words);
}

std::size_t sonar_contact_merge::run(std::vector<sonar_contact>& contacts, float least_listed)
{
    const std::size_t n = contacts.size();
    reserve(n);
    m_dx.resize(n);
    m_dy.resize(n);
    m_dz.resize(n);
    m_strength.resize(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        m_dx[i] = contacts[i].direction.x;
        m_dy[i] = contacts[i].direction.y;
        m_dz[i] = contacts[i].direction.z;
        m_strength[i] = contacts[i].strength;
    }
    fill_runs(n);
    for (std::uint32_t i = 0; i < n; ++i)
    {
        // A contact is never taken once its own turn has come.
        take_off(i);
        for (std::uint32_t j = find_close(i, i + 1); j != none; j = find_close(i, j + 1))
        {
            fold(contacts, i, j);
            take_off(j);
        }
    }
    for (std::size_t i = 0; i < n; ++i)
    {
        contacts[i].direction = {m_dx[i], m_dy[i], m_dz[i]};
        contacts[i].strength = m_strength[i];
    }
    const auto listed =
        std::partition(contacts.begin(), contacts.end(),
                       [least_listed](const sonar_contact& c) { return c.strength > least_listed; });
    std::sort(contacts.begin(), listed,
              [](const sonar_contact& a, const sonar_contact& b)
              { return a.strength != b.strength ? a.strength > b.strength : a.order < b.order; });
    return static_cast<std::size_t>(listed - contacts.begin());
}

void sonar_contact_merge::fill_runs(std::size_t count)
{
    m_words = (count + 63) / 64;
    m_free.assign(m_words, 0);
    m_slabs.assign(3 * merge_slabs * m_words, 0);
    // Contacts of strength 0 are never taken and a direction that is not finite is never near
    // another: neither is free.
    for (std::uint32_t k = 0; k < count; ++k)
    {
        if (m_strength[k] == 0.0f || !merge_finite(m_dx[k], m_dy[k], m_dz[k]))
            continue;
        const std::uint64_t bit = std::uint64_t{1} << (k % 64);
        const std::size_t word = k / 64;
        m_free[word] |= bit;
        m_slabs[(0 * merge_slabs + merge_slab(m_dx[k])) * m_words + word] |= bit;
        m_slabs[(1 * merge_slabs + merge_slab(m_dy[k])) * m_words + word] |= bit;
        m_slabs[(2 * merge_slabs + merge_slab(m_dz[k])) * m_words + word] |= bit;
    }
    m_last_free = none;
    for (std::size_t word = m_words; word-- > 0;)
    {
        if (m_free[word] != 0)
        {
            m_last_free = static_cast<std::uint32_t>(
                word * 64 + 63 - static_cast<std::size_t>(std::countl_zero(m_free[word])));
            break;
        }
    }
    m_runs.resize(3 * merge_runs * m_words);
    for (std::size_t axis = 0; axis < 3; ++axis)
    {
        for (std::size_t first = 0; first < merge_runs; ++first)
        {
            std::uint64_t* run = &m_runs[(axis * merge_runs + first) * m_words];
            const std::uint64_t* slab = &m_slabs[(axis * merge_slabs + first) * m_words];
            for (std::size_t word = 0; word < m_words; ++word)
                run[word] = slab[word] | slab[word + m_words] | slab[word + 2 * m_words];
        }
    }
}

void sonar_contact_merge::take_off(std::uint32_t k)
{
    m_free[k / 64] &= ~(std::uint64_t{1} << (k % 64));
    if (k != m_last_free)
        return;
    for (std::size_t word = k / 64 + 1; word-- > 0;)
    {
        if (m_free[word] != 0)
        {
            m_last_free = static_cast<std::uint32_t>(
                word * 64 + 63 - static_cast<std::size_t>(std::countl_zero(m_free[word])));
            return;
        }
    }
    m_last_free = none;
}

std::uint32_t sonar_contact_merge::find_close(std::uint32_t taker, std::uint32_t from) const
{
    // Nothing free from here on: no later contact can be taken.
    if (m_last_free == none || from > m_last_free)
        return none;
    const float ax = m_dx[taker];
    const float ay = m_dy[taker];
    const float az = m_dz[taker];
    if (!merge_finite(ax, ay, az))
        return none;
    const std::uint64_t* x = &m_runs[(0 * merge_runs + merge_first_slab(ax)) * m_words];
    const std::uint64_t* y = &m_runs[(1 * merge_runs + merge_first_slab(ay)) * m_words];
    const std::uint64_t* z = &m_runs[(2 * merge_runs + merge_first_slab(az)) * m_words];
    std::uint64_t from_mask = ~std::uint64_t{0} << (from % 64);
    for (std::size_t word = from / 64; word < m_words; ++word)
    {
        // In index order: the first close one is the nearest index.
        for (std::uint64_t near = m_free[word] & x[word] & y[word] & z[word] & from_mask; near != 0;
             near &= near - 1)
        {
            const auto k =
                static_cast<std::uint32_t>(word * 64 + static_cast<std::size_t>(std::countr_zero(near)));
            const float dx = ax - m_dx[k];
            const float dy = ay - m_dy[k];
            const float dz = az - m_dz[k];
            if (dx * dx + dy * dy + dz * dz < merge_distance_squared)
                return k;
        }
        from_mask = ~std::uint64_t{0};
    }
    return none;
}

void sonar_contact_merge::fold(std::vector<sonar_contact>& contacts, std::uint32_t into, std::uint32_t taken)
{
    const float total = m_strength[into] + m_strength[taken];
    const double w = total > 0.0f ? m_strength[taken] / total : 0.0;
    sonar_contact& a = contacts[into];
    const sonar_contact& b = contacts[taken];
    a.position = {a.position.x + (b.position.x - a.position.x) * w,
                  a.position.y + (b.position.y - a.position.y) * w,
                  a.position.z + (b.position.z - a.position.z) * w};
    m_dx[into] = static_cast<float>(m_dx[into] + (m_dx[taken] - m_dx[into]) * w);
    m_dy[into] = static_cast<float>(m_dy[into] + (m_dy[taken] - m_dy[into]) * w);
    m_dz[into] = static_cast<float>(m_dz[into] + (m_dz[taken] - m_dz[into]) * w);
    m_strength[into] = total;
    m_strength[taken] = 0.0f;
}
