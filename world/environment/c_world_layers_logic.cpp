// The world layers' records of the logic blocks' sensors: player sensor zones counted once per
// tick, the audio passed from sending to listening records of one channel, point reflectors and
// the transponder strength a locator reads.

#include "engine/core/math/vx_vec.h"
#include "engine/core/rate_limited_log.h"
#include "world/environment/c_world_layers.h"

#include <algorithm>
#include <cmath>

namespace
{

// Whether a character of the kind counts for the mask: bit 0 players (kind 0), bits 1 and 2
// characters of kinds 1 and 2.
bool player_sensor_takes(std::uint32_t mask, std::int32_t kind)
{
    // The range test must come before the shift, which is undefined for a negative or too large
    // count. Mask 5 has bits 0 and 2 set, so it takes kinds 0 and 2 and refuses kind 1.
    return kind >= 0 && kind <= 2 && (mask & (1u << static_cast<std::uint32_t>(kind))) != 0;
}

// The sphere test is strict, and written so that NaN counts as outside. A hemisphere also needs
// the point on the normal's side; only the sign of the dot product matters, so the normal need not
// have unit length.
bool inside_player_sensor(const logic_player_sensor_record& zone, const vx_vec3d& position)
{
    const vx_vec3d offset = position - zone.centre;
    const double radius = zone.radius;
    if (!(offset.length_squared() < radius * radius))
        return false;
    return zone.kind != logic_player_sensor_record::kind_hemisphere || offset.dot(zone.normal) > 0.0;
}

} // namespace

// The caller must keep the returned handle: tick drops records held by the list alone.
vx_shared_ptr<logic_player_sensor_record> c_world_layers::add_player_sensor()
{
    return player_sensors.push_back(vx_make_shared<logic_player_sensor_record>());
}

// The record goes into the listening list, whose samples pass_logic_audio fills.
vx_shared_ptr<logic_audio_heard_record> c_world_layers::add_logic_radio_transmitter()
{
    return logic_audio_heard.push_back(vx_make_shared<logic_audio_heard_record>());
}

// The record goes into the sending list, whose samples pass_logic_audio reads and whose status it
// sets.
vx_shared_ptr<logic_audio_sent_record> c_world_layers::add_logic_radio_receiver()
{
    return logic_audio_sent.push_back(vx_make_shared<logic_audio_sent_record>());
}

// tick copies each held record into the plain reflectors list, so changes show there from the next
// tick on.
vx_shared_ptr<vehicle_radar_point> c_world_layers::add_point_reflector()
{
    return point_reflectors.push_back(vx_make_shared<vehicle_radar_point>());
}

// Handles are dereferenced unchecked; tick calls this right after release_orphans, which removes
// empty ones.
void c_world_layers::count_player_sensors(world_character_query* characters)
{
    for (const vx_shared_ptr<logic_player_sensor_record>& handle : player_sensors)
    {
        logic_player_sensor_record& zone = *handle;
        // Reset before the checks, so a zone with no mask, a bad radius or no character query
        // reads 0 and not its last count.
        zone.count = 0;
        if (characters == nullptr || zone.mask == 0 || !vx_vec3_is_finite(zone.centre) ||
            !std::isfinite(zone.radius) || !(zone.radius > 0.0f))
            continue;
        m_characters_found.clear_keeping_storage();
        characters->characters_near(zone.centre, zone.radius, m_characters_found);
        for (const world_character_point& character : m_characters_found)
        {
            // The search knows just a centre and a radius, so kind and hemisphere are decided
            // here.
            if (player_sensor_takes(zone.mask, character.kind) &&
                inside_player_sensor(zone, character.position))
                ++zone.count;
        }
    }
}

void c_world_layers::pass_logic_audio()
{
    const std::uint64_t dropped_before = dropped_audio_samples;
    // All statuses are cleared before any matching. Several listeners can share a sender, and
    // clearing inside the loop would undo an earlier match.
    for (const vx_shared_ptr<logic_audio_sent_record>& sent : logic_audio_sent)
        sent->status = 0;
    for (const vx_shared_ptr<logic_audio_heard_record>& handle : logic_audio_heard)
    {
        logic_audio_heard_record& heard = *handle;
        // Emptied before the skip below, so a listener that is switched off holds no samples from
        // an earlier tick.
        heard.samples.clear_keeping_storage();
        if (!heard.active || heard.channel < 0)
            continue;
        for (const vx_shared_ptr<logic_audio_sent_record>& sent : logic_audio_sent)
        {
            if (sent->channel != heard.channel)
                continue;
            // Status 1 means at least one active listener shares the channel, even if no samples
            // were sent. Several senders on a channel are appended one after another in list
            // order, not mixed.
            sent->status = 1;
            for (const float sample : sent->samples)
            {
                if (heard.samples.size() >= logic_audio_sample_limit)
                {
                    // Counted per listener, so one sample refused by two full listeners counts
                    // twice.
                    ++dropped_audio_samples;
                    continue;
                }
                heard.samples.push_back(sample);
            }
        }
    }
    // Comparing the totals gives at most one log call per pass, however many samples were dropped.
    if (dropped_audio_samples != dropped_before)
        world_layers_log().write("layer_caps", "world layers: radio samples past the per-tick limit dropped");
}

float c_world_layers::transponder_strength_at(const vx_vec3d& position) const
{
    float strongest = 0.0f;
    for (const vx_shared_ptr<transponder_record>& record : transponders)
    {
        if (!record || !record->is_transmitting)
            continue;
        const double distance = (record->position - position).length();
        // The result is 2 at distance 0, 1 at 250 and 0.5 at 750. The added 0.5 keeps the divisor
        // above 0, and there is no cut-off distance.
        const double strength = 1.0 / (distance * 0.002 + 0.5);
        if (std::isfinite(strength))
            strongest = std::max(strongest, static_cast<float>(strength));
    }
    return strongest;
}
