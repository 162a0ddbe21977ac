/*
 * Defines the interface's protected destructor out of line, with default behaviour.
 */
#include "world/script_operators/c_script_operators_base.h"

c_script_operators_base::~c_script_operators_base() = default;
