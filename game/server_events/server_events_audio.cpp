// The sound events: a sound of the sound table at a position (158) and a creature's sound (167).
// Both end in a play request of the scene's positional manager; the server hears nothing, so the
// handles stay empty. Ids, indices and kinds come from outside and are checked before any lookup.

#include "effects_audio/sound_bank/sound_handle.h"
#include "effects_audio/sound_bank/sound_table.h"
#include "engine/core/math/vx_vec.h"
#include "engine/core/random.h"
#include "engine/core/rate_limited_log.h"
#include "game/logic/c_game_logic.h"
#include "game/server_events/c_server_event_applier.h"
#include "net/messages/server_to_client_events.h"
#include "world/characters/creature_kind.h"
#include "world/scene/c_scene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace
{

// The list kinds run from 0 to 2. This count sizes creature_reals and is also the bound
// apply_play_creature_sfx tests before it indexes that array. The "above 2" in that method's log
// text is a literal and has to be changed along with it.
constexpr std::uint8_t creature_sound_variants = 3;

// The reals of a creature sound per list kind: ranges, level, (pitch), level.
struct creature_sound_reals
{
    float inner;
    float outer;
    float level;
    float second_level;
};
// The event's value picks the row: value 1 plays with inner range 2, outer range 40 and both
// levels at 0.4. A row left out would compile and be filled with zeros.
constexpr std::array<creature_sound_reals, creature_sound_variants> creature_reals{{
    {2.0f, 60.0f, 0.8f, 0.6f},
    {2.0f, 40.0f, 0.4f, 0.4f},
    {2.0f, 40.0f, 0.6f, 0.5f},
}};

// The state's own log is preferred, then the one the logic's applier uses. With neither, the line
// is dropped and the event is still ignored by the caller.
void ignore_sound_event(server_event_context& context, const char* topic, const std::string& line)
{
    rate_limited_log* log = context.state.log;
    if (log == nullptr && context.state.logic != nullptr)
        log = context.state.logic->applier_log();
    if (log != nullptr)
        log->write(topic, line);
}

void apply_play_sfx(server_event_context& context, const c_server_to_client_event_play_sfx& e)
{
    if (e.sound_index >= sound_table_size)
    {
        ignore_sound_event(context, "play_sfx",
                           "Sound event ignored: id " + std::to_string(e.sound_index) +
                               " is past the sound table");
        return;
    }
    // Gathering the five values in one array lets a single pass reject NaN and both infinities
    // before they reach the audio manager.
    const std::array<float, 5> reals{e.value_a, e.value_b, e.value_c, e.value_d, e.value_e};
    if (!vx_vec3_is_finite(e.position) ||
        !std::all_of(reals.begin(), reals.end(), [](float value) { return std::isfinite(value); }))
    {
        ignore_sound_event(context, "play_sfx", "Sound event ignored: a position or value is not a number");
        return;
    }
    c_scene* scene = context.state.scene;
    // The checks come first, so a bad event is logged even when there is no scene to play it in.
    // The creature variant tests its scene first and stays silent in that case.
    if (scene == nullptr)
        return;
    sound_handle handle;
    scene->audio.play(handle, sound_table_get_name(scene->audio_context.table, e.sound_index), e.position,
                      reals[0], reals[1], reals[2], reals[3], reals[4], false, true);
    // The handle exists because the play call takes one. No caller keeps it, so it is reset
    // straight after the request.
    sound_handle_reset(handle);
}

// 1.2 for a creature of size 0.5 and below down to 0.8 at 2.0 and above, plus -0.1 to 0.1.
float creature_pitch(float size)
{
    // The finite test has to come before the clamp, because std::clamp passes NaN through. A size
    // that is not finite counts as 1.0, which gives t = 0.5 / 1.5, about 0.33, and a base pitch of
    // about 1.07.
    const float t = std::clamp((std::isfinite(size) ? size : 1.0f) - 0.5f, 0.0f, 1.5f) / 1.5f;
    return 1.2f + (0.8f - 1.2f) * t + random_float(-0.1f, 0.1f);
}

void apply_play_creature_sfx(server_event_context& context,
                             const c_server_to_client_event_play_creature_sfx& e)
{
    c_server_event_state& state = context.state;
    // The scene, the creature lookup and the sound list lookup are all needed, so a missing one
    // ends the event without a log line.
    if (state.scene == nullptr || !state.find_creature || state.creature_sounds == nullptr)
        return;
    if (e.value >= creature_sound_variants)
    {
        ignore_sound_event(context, "play_creature_sfx",
                           "Creature sound ignored: list kind " + std::to_string(e.value) + " above 2");
        return;
    }
    const std::optional<creature_sound_target> creature = state.find_creature(e.object_id);
    if (!creature || creature->handle == nullptr)
        return;
    // The kind comes from the looked-up creature and not from the event. It is tested before it
    // selects a sound list.
    if (!creature_kind_is_valid(creature->kind))
    {
        ignore_sound_event(context, "play_creature_sfx",
                           "Creature sound ignored: creature kind " + std::to_string(creature->kind) +
                               " outside 0-104");
        return;
    }
    // The creature's kind, the list kind and the index within that list together give an id of the
    // sound table. A negative result means the index is past the list.
    const std::int32_t id = state.creature_sounds(creature->kind, e.value, e.sound_index);
    if (id < 0 || static_cast<std::uint32_t>(id) >= sound_table_size)
    {
        ignore_sound_event(context, "play_creature_sfx",
                           "Creature sound ignored: index " + std::to_string(e.sound_index) + " of list " +
                               std::to_string(e.value) + " of kind " + std::to_string(creature->kind) +
                               (id < 0 ? " is past the list" : " names an id past the sound table"));
        return;
    }
    const creature_sound_reals& reals = creature_reals[e.value];
    sound_handle played;
    state.scene->audio.play(
        played, sound_table_get_name(state.scene->audio_context.table, static_cast<std::uint32_t>(id)),
        creature->position, reals.inner, reals.outer, reals.level, creature_pitch(creature->size),
        reals.second_level, false, true);
    // The creature's handle takes the new sound before the local handle is reset; in the other
    // order it would be given an emptied one.
    creature->handle->assign(played);
    sound_handle_reset(played);
}

} // namespace

void apply_audio_event(server_event_context& context, c_server_to_client_event& event)
{
    // The cast in each case relies on the type_id just matched. Other event types fall through to
    // the default and leave everything untouched.
    switch (event.type_id)
    {
    case c_server_to_client_event_play_sfx::kind_id:
        apply_play_sfx(context, server_event_as<c_server_to_client_event_play_sfx>(event));
        break;
    case c_server_to_client_event_play_creature_sfx::kind_id:
        apply_play_creature_sfx(context, server_event_as<c_server_to_client_event_play_creature_sfx>(event));
        break;
    default:
        break;
    }
}
