/*
 * Both calls fail at once and leave the caller's text untouched.
 */
#include "engine/platform/root/clipboard.h"

bool clipboard_get_text(vx_string&)
{
    return false;
}

bool clipboard_set_text(const vx_string&)
{
    return false;
}
