#pragma once
// rope_character: a character as the world's ropes see it, the far end of a carried rope.

#include "engine/core/math/vx_vec_types.h"

#include <cstdint>

struct rope_record;
class vx_physics_scene_object;

// The carried rope as its holder sees it: told when the holder goes first.
class rope_carried_end
{
public:
    // The holder is gone: the rope lets go of it and leaves at the ropes' next update.
    virtual void holder_gone() = 0;

protected:
    ~rope_carried_end() = default;
};

class rope_character
{
public:
    rope_character() = default;
    // A copy carries no rope.
    rope_character(const rope_character&) {}
    rope_character& operator=(const rope_character&) { return *this; }
    // A character that goes while it carries a rope tells the rope.
    virtual ~rope_character() { let_go_of_rope(); }

    // The object the rope's far end hangs on (at its origin); null without one.
    [[nodiscard]] virtual vx_physics_scene_object* rope_physics_object() const = 0;
    [[nodiscard]] virtual vx_vec3d rope_world_position() const = 0;
    [[nodiscard]] virtual std::uint16_t rope_peer_id() const = 0;
    [[nodiscard]] virtual rope_record* held_rope() const = 0;
    virtual void set_held_rope(rope_record* rope) = 0;
    // The action state of carrying a rope.
    static constexpr std::uint32_t rope_carrying_state = 10;
    virtual void set_action_state(std::uint32_t state) = 0;

    // The ropes name the rope to tell when this character goes (null: none).
    void watch_carried_end(rope_carried_end* end) { m_carried_end = end; }
    // Tells the carried rope that its holder lets go; the ropes then remove it. Calls nothing of
    // the character, so the destructor may call it.
    void let_go_of_rope()
    {
        rope_carried_end* end = m_carried_end;
        m_carried_end = nullptr;
        if (end != nullptr)
            end->holder_gone();
    }

private:
    rope_carried_end* m_carried_end = nullptr;
};
