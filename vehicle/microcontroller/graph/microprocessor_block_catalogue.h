#pragma once
// The catalogue of the 60 microcontroller block types: for each type id its name, description,
// category, palette icon and the labels and kinds of its pins. Built on first use (thread-safe),
// read-only afterwards. The same record, serialised, describes a design's group as a block.
//
// Record form (`microprocessor_block_definition::serialise`): "type" (u32, omitted when 0),
// "name", "desc", then "inputs" with one "i" per pin and "outputs" with one "o" per pin (list
// elements always written); each pin "name" and "type" (u32 kind, omitted when 0). Binary: u32,
// string, string, u16 count and pins, u16 count and pins; each pin a string and a u32. Reading
// binary replaces a list and reads none for a count of 0 or above 32768; reading XML appends.
// Category, optional flags, image and hidden flag are not stored.

#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/serialise/vx_archive.h"

#include <cstdint>

class vx_resource;

inline constexpr std::uint32_t microprocessor_block_type_count = 60;

// Block categories (palette headings).
enum class e_microprocessor_block_category : std::uint32_t
{
    arithmetic = 0,
    logical = 1,
    control = 2,
    composite = 3,
    property = 4,
};

struct microprocessor_pin_definition
{
    vx_string label;
    // An e_logic_node_type value: 0 on/off, 1 number, 5 composite, 6 video, 7 audio.
    std::int32_t kind = 0;
    // A pin that blocks of this type can switch off through their settings.
    bool optional = false;

    void serialise(vx_archive& archive, vx_xml_node* node);
};

struct microprocessor_block_definition
{
    std::uint32_t type = 0;
    std::uint32_t category = 0;
    vx_string name;
    vx_string description;
    vx_ring_array<microprocessor_pin_definition> inputs;
    vx_ring_array<microprocessor_pin_definition> outputs;
    // Palette image of the design editor (not owned); null on the server.
    vx_resource* editor_image = nullptr;
    // Not offered in the palette; blocks of the type still load and evaluate.
    bool hidden = false;

    void serialise(vx_archive& archive, vx_xml_node* node);
};

// The 60 entries, entry i describing type i.
[[nodiscard]] const vx_ring_array<microprocessor_block_definition>& microprocessor_block_definitions_get();

// "arithmetic", "logical", "control", "composite", "property"; any other value gives "other".
[[nodiscard]] vx_string microprocessor_block_category_name(std::uint32_t category);

// The palette icon of a type; a type id of 60 or more gives "mp_constant_bool".
[[nodiscard]] vx_string microprocessor_block_icon_name(std::uint32_t type);
