#include "world/environment/c_world_layers.h"

void c_world_layers::remove_vehicle_transponders(std::uint32_t vehicle_id)
{
    // One pass: each kept record moves down over the removed ones, so adjacent records of the
    // vehicle are all examined.
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < transponders.size(); ++i)
    {
        const vx_shared_ptr<transponder_record>& record = transponders.at(i);
        if (record && record->vehicle_global_id == vehicle_id)
        {
            continue;
        }
        if (kept != i)
        {
            transponders.at(kept) = std::move(transponders.at(i));
        }
        ++kept;
    }
    while (transponders.size() > kept)
    {
        transponders.pop_back();
    }
}

void c_world_layers::reset_presence_counts()
{
    for (presence_zone& zone : presence_zones)
        zone.count = 0;
}
