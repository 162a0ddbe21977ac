/*
 * Describes a sample record whose fields between them exercise the scalar, vector, matrix, list,
 * child and polymorphic calls of the archive. sample_record::serialise passes each field by
 * reference with the node and a name, so one call can either store the field or fill it. Parts run
 * their own serialise for their fields, and blocks are made from a type number by
 * sample_block_create. The context travels down to the blocks, where a flag can switch a field
 * off. The names passed are the stored format, so renaming one changes what can be read back.
 */
#pragma once
// A small record family written the way every record of the program is: one serialise routine
// per record, serving both directions and both archive modes. Used by the tests and the fuzz
// targets.

#include "engine/core/math/geometry.h"
#include "engine/serialise/vx_archive.h"

#include <cstdint>

enum class e_sample_mode : std::int32_t
{
    idle = 0,
    run = 1,
    hold = 2,
};

// A nested record, stored as a child element.
struct sample_part
{
    std::uint32_t id = 0;
    vx_vec3 offset;
    bool active = false;

    void serialise(vx_archive& archive, vx_xml_node* node)
    {
        archive.serialise_u32(node, "id", id, 0);
        archive.serialise_vec3(node, "offset", offset, {});
        archive.serialise_bool(node, "active", active, false);
    }

    friend bool operator==(const sample_part&, const sample_part&) = default;
};

// A polymorphic family: a type number and a serialise operation that takes the context.
class sample_block
{
public:
    virtual ~sample_block() = default;
    [[nodiscard]] virtual std::uint32_t get_type() const = 0;
    virtual void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node) = 0;
};

class sample_block_counter final : public sample_block
{
public:
    std::int32_t count = 0;

    [[nodiscard]] std::uint32_t get_type() const override { return 1; }
    void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node) override
    {
        // Without the runtime state flag the count is neither written nor read, so it keeps the
        // value it had; in a block fresh from sample_block_create that is 0.
        if (context.test_flag(serialise_flag_runtime_state))
        {
            archive.serialise_s32(node, "count", count, 0);
        }
    }
};

class sample_block_label final : public sample_block
{
public:
    vx_string text;
    vx_color colour{255, 255, 255, 255};

    [[nodiscard]] std::uint32_t get_type() const override { return 2; }
    void serialise(const vx_serialise_context&, vx_archive& archive, vx_xml_node* node) override
    {
        archive.serialise_string(node, "text", text, "");
        archive.serialise_color(node, "colour", colour, {255, 255, 255, 255});
    }
};

// Makes a block of a type number; null for an unknown type.
inline vx_owned_ptr<sample_block> sample_block_create(std::uint32_t type)
{
    // The numbers must match what get_type returns: if type 2 gave a counter, a stored label would
    // come back without its text and colour. An unknown number is reported by an empty pointer, so
    // the caller has to test the result.
    switch (type)
    {
    case 1:
        return vx_make_owned<sample_block_counter>();
    case 2:
        return vx_make_owned<sample_block_label>();
    default:
        return {};
    }
}

struct sample_record
{
    vx_string name;
    std::uint8_t level = 0;
    // The initial value is repeated as the default in serialise. The two must stay equal, or a
    // port missing from the text would differ from that of a new record. The same holds for
    // offset, speed, enabled, mode and tint.
    std::uint16_t port = 25564;
    std::uint32_t count = 0;
    std::int32_t offset = -1;
    std::uint64_t account_id = 0;
    float speed = 1.0f;
    double distance = 0.0;
    bool enabled = true;
    e_sample_mode mode = e_sample_mode::idle;
    vx_color tint{255, 255, 255, 255};
    vx_vec2 size;
    vx_vec3i cell;
    vx_vec3d position;
    vx_vec4 weights;
    vx_mat4 pose;
    vx_mat4d frame;
    vx_aabbd bounds;
    vx_mat4d transform;
    sample_part part;
    vx_ring_array<vx_string> tags;
    vx_ring_array<std::uint32_t> ids;
    vx_array<vx_color> palette;
    vx_ring_array<sample_part> parts;
    vx_ring_array<vx_owned_ptr<sample_part>> owned_parts;
    vx_ring_array<vx_owned_ptr<sample_block>> blocks;

    void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node)
    {
        archive.serialise_string(node, "name", name, "");
        archive.serialise_u8(node, "level", level, 0);
        archive.serialise_u16(node, "port", port, 25564);
        archive.serialise_u32(node, "count", count, 0);
        archive.serialise_s32(node, "offset", offset, -1);
        archive.serialise_u64(node, "account_id", account_id, 0);
        archive.serialise_float(node, "speed", speed, 1.0f);
        archive.serialise_double(node, "distance", distance, 0.0);
        archive.serialise_bool(node, "enabled", enabled, true);
        archive.serialise_enum(node, "mode", mode, e_sample_mode::idle);
        archive.serialise_color(node, "tint", tint, {255, 255, 255, 255});
        archive.serialise_vec2(node, "size", size, {});
        archive.serialise_vec3i(node, "cell", cell, {});
        archive.serialise_vec3d(node, "position", position, {});
        archive.serialise_vec4(node, "weights", weights, {});
        archive.serialise_mat4(node, "pose", pose, {});
        archive.serialise_mat4d(node, "frame", frame, {});
        archive.serialise_bounds(node, "bounds", bounds, {});
        archive.serialise_transform(node, "transform", transform);
        archive.serialise_child(node, "part", part);
        archive.serialise_string_list(node, "tags", "t", tags);
        archive.serialise_u32_list(node, "ids", "i", ids);
        archive.serialise_color_list(node, "palette", "c", palette);
        archive.serialise_list(node, "parts", "p", parts);
        // Shares the element name p with parts; the names parts and owned_parts keep the two lists
        // apart.
        archive.serialise_list(node, "owned_parts", "p", owned_parts);
        // The list needs the factory because a pointer to the abstract base cannot say which class
        // to make, and the context because sample_block::serialise asks for it.
        archive.serialise_polymorphic_list(context, node, "blocks", blocks, sample_block_create);
    }
};
