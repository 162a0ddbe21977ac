#pragma once
// c_mineral_manager: the world's mineral rocks, added with the tiles of a new world and saved with
// the world ("mineral_manager"). A rock is known to the players by its index.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/vx_ring_array.h"
#include "engine/serialise/vx_archive.h"
#include "world/objects/c_mineral_rock.h"

#include <cstdint>

class c_mineral_manager
{
public:
    c_mineral_manager() = default;
    virtual ~c_mineral_manager() = default;
    c_mineral_manager(const c_mineral_manager&) = delete;
    c_mineral_manager& operator=(const c_mineral_manager&) = delete;

    // XML: "minerals" holding one "r" per rock in order (reading appends rocks made with the
    // defaults, then reads each). Binary: the count and each rock (reading empties the array
    // first and stops where the stream ends).
    virtual void serialise(vx_archive& archive, vx_xml_node* node);

    // Appends a rock with the defaults (identity, type 0, count 100, cooldown 120).
    c_mineral_rock& append_rock() { return rocks.emplace_back(); }

    // Appends a full rock of the ore type at the world transform.
    c_mineral_rock& add_rock(const vx_mat4d& transform, std::int32_t ore_type)
    {
        c_mineral_rock& rock = append_rock();
        rock.transform = transform;
        rock.type = ore_type;
        return rock;
    }

    vx_ring_array<c_mineral_rock> rocks;
};
