// Builds the table with the library, so that its rows are checked against the group interfaces
// whether or not anything reads it yet.
#include "world/script_operators/script_operation_order.h"
