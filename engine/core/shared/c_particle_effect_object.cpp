/*
 * Unlinks one holder from an effect's list, or all of them at once.
 */
#include "engine/core/shared/c_particle_effect_object.h"

void particle_effect_list_remove(particle_effect_holder_list& holders,
                                 const c_particle_effect_object_base* holder)
{
    for (std::uint32_t i = 0; i < holders.size(); ++i)
    {
        if (holders.at(i) == holder)
        {
            (void)holders.erase_at(i);
            return;
        }
    }
}

void owned_ptr_list_destroy(particle_effect_holder_list& holders)
{
    // In c_particle_effect_object, detach_effect only nulls a pointer, leaving the list unchanged
    // during the walk.
    for (c_particle_effect_object_base* holder : holders)
        holder->detach_effect();
    holders.free_storage();
}
