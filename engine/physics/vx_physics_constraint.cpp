#include "engine/physics/vx_physics_constraint.h"

#include "engine/physics/vx_physics_scene_object.h"

namespace
{
void remove_first(vx_ring_array<vx_physics_constraint*>& list, const vx_physics_constraint* handle)
{
    for (std::uint32_t i = 0; i < list.size(); ++i)
    {
        if (list.at(i) == handle)
        {
            list.erase_at(i);
            return;
        }
    }
}
} // namespace

void vx_physics_constraint::link_objects()
{
    if (object_a == nullptr || object_b == nullptr)
    {
        return;
    }
    object_a->constraints.push_back(this);
    object_b->constraints.push_back(this);
}

void vx_physics_constraint::destroy()
{
    if (object_a != nullptr)
    {
        remove_first(object_a->constraints, this);
    }
    if (object_b != nullptr)
    {
        remove_first(object_b->constraints, this);
    }
}
