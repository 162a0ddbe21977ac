#pragma once
// A design as the text of a design file: the root element "microprocessor" holding the design in
// both passes, printed by the XML archive.

#include "vehicle/microcontroller/graph/c_microprocessor_definition.h"

#include <string>
#include <string_view>

class vx_log_output;

// The file's text of the design.
[[nodiscard]] std::string microprocessor_design_write_text(c_microprocessor_definition& design);

// Resets the design and reads the text into it. False, with the design left reset, when the text
// does not parse, holds no "microprocessor" element or the design is refused (too deep, too
// large); one line goes to the log then.
[[nodiscard]] bool microprocessor_design_read_text(c_microprocessor_definition& design, std::string_view text,
                                                   vx_log_output* log = nullptr);
