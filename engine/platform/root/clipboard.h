#pragma once
// Clipboard text. The server has no desktop session and no clipboard: reading finds nothing and
// writing places nothing; both report failure.

#include "engine/core/vx_string.h"

// Copies the clipboard's text into `text` and returns true; false leaves `text` as it was.
[[nodiscard]] bool clipboard_get_text(vx_string& text);
// Places a copy of the text on the clipboard; true when it is there.
[[nodiscard]] bool clipboard_set_text(const vx_string& text);
