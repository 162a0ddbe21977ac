#pragma once
// physics_owner_tag: what a physics object belongs to, as the projectile and contact code read it:
// the kind first, then the owner's record (and, for a character, its seat reference, which the
// vehicle sensors read to pass over seated characters).

#include "vehicle/components/physics_owner_record.h"

using physics_owner_tag = physics_character_owner;
