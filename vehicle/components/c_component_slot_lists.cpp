#include "vehicle/components/c_component_slot_lists.h"

void c_component_slot_lists::clear()
{
    logic.destroy();
    fluid.destroy();
    torque.destroy();
    electric.destroy();
    rope.destroy();
    sail.destroy();
}
