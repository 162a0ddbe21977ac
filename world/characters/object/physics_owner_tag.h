#pragma once
// physics_owner_tag: what a physics object belongs to, as the projectile and contact code read it:
// the kind first, then the owner's record.

#include <cstdint>

class c_object_record;

struct physics_owner_tag
{
    static constexpr std::int32_t kind_character = 2;

    std::int32_t kind = 0;
    c_object_record* owner = nullptr;
};
