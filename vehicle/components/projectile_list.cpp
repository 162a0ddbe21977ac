/*
 * Resets the list by destroying the contents of both arrays.
 */
#include "vehicle/components/projectile_list.h"

void projectile_list::clear()
{
    projectiles.destroy();
    debris.destroy();
}
