#pragma once
// ladder_segment: one climbable line, registered by ladder objects, tiles and vehicle ladders.
// The characters climbing it are listed as occupants (not owned); an owner that goes drops them
// first (`release_occupants`), and a segment destroyed with climbers left drops them itself.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "vehicle/geometry/ladder_occupant.h"

class vx_physics_scene;
class vx_physics_scene_object;

struct ladder_segment
{
    vx_vec3d bottom;
    vx_vec3d top;
    vx_mat3 orientation;
    // The physics object the ladder moves with (a vehicle body's); null for a ladder fixed in
    // the world, whose ends are world positions.
    vx_physics_scene_object* owner = nullptr;
    // The object, tile or vehicle body that registered it.
    const void* source = nullptr;
    // Length plus 2.
    float reach = 0.0f;
    vx_ring_array<ladder_occupant*> occupants;

    ladder_segment() = default;
    // A copy is the same line with nobody on it.
    ladder_segment(const ladder_segment& other)
        : bottom(other.bottom), top(other.top), orientation(other.orientation), owner(other.owner),
          source(other.source), reach(other.reach)
    {
    }
    ladder_segment& operator=(const ladder_segment&) = delete;
    ~ladder_segment() { release_occupants(nullptr); }

    // Every climber forgets the segment (in list order), and the list is left empty.
    void release_occupants(vx_physics_scene* physics)
    {
        vx_ring_array<ladder_occupant*> leaving;
        leaving.swap(occupants);
        for (std::uint32_t i = 0; i < leaving.size(); ++i)
        {
            leaving.at(i)->leave_gone_ladder(*this, physics);
        }
    }

    // The owner's transform; identity for a ladder fixed in the world.
    [[nodiscard]] vx_mat4d owner_transform() const;
    // The orientation in the owner's frame, turned a half turn about its y axis when its third
    // axis would point down in the world, so that axis never points down.
    [[nodiscard]] vx_mat3 upright_orientation() const;
    // The upright orientation in the world.
    [[nodiscard]] vx_mat3 upright_rotation() const;
    // Bottom to top in the world; 0 when not finite.
    [[nodiscard]] double length() const;

    // Removes the first entry of the character, keeping the order of the others.
    void remove_occupant(const ladder_occupant* character)
    {
        for (std::uint32_t i = 0; i < occupants.size(); ++i)
        {
            if (occupants.at(i) == character)
            {
                occupants.erase_at(i);
                return;
            }
        }
    }
};

// The world's ladder list owns its segments: ladder_list_add makes one, ladder_list_remove
// deletes it. Owners keep only the pointer they were given.

// Distance from bottom to top (in double precision, stored as f32) plus 1 m twice; 2 m when an end
// is not finite.
[[nodiscard]] float ladder_reach(const vx_vec3d& bottom, const vx_vec3d& top);

// A new segment with those ends (in the owner's frame), that orientation, its reach and nobody on
// it, appended to the list.
ladder_segment* ladder_list_add(vx_ring_array<ladder_segment*>& list, vx_physics_scene_object* owner,
                                const vx_vec3d& bottom, const vx_vec3d& top, const vx_mat3& orientation);

// Nothing when the segment is null or not in the list (false). Otherwise its climbers leave it
// (through `physics` when given), it is deleted and the list's last entry takes its place.
bool ladder_list_remove(vx_ring_array<ladder_segment*>& list, ladder_segment* segment,
                        vx_physics_scene* physics = nullptr);
