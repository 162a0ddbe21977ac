#pragma once
// The handshake's ticket text is read by hex_text_to_bytes of engine/core/text_util.h.

#include "engine/core/text_util.h"
