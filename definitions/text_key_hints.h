#pragma once
// Key hints inside texts: "$[action_name]" stands for the key currently bound to that input
// action. The input table installs the lookup; until then every hint expands to the empty text.

#include "engine/core/vx_string.h"

#include <functional>

// The key text of an input action; the empty text for an action that does not exist.
using key_text_lookup = std::function<vx_string(const vx_string& action_name)>;

// Installs the lookup (an empty function removes it).
void text_set_key_text_lookup(key_text_lookup lookup);

// A copy of the text with every "$[" + action name + "]" replaced by that action's key text.
// "action_missions" is looked up as "action_map". A "$[" without a closing "]" stays as it is.
[[nodiscard]] vx_string text_expand_key_hints(const vx_string& text);
