/*
 * Gives the interface's virtual destructor its single out-of-line definition.
 */
#include "scripting/operators/c_script_operators.h"

c_script_operators::~c_script_operators() = default;
