#pragma once
// Logic ports: typed inputs and outputs bound to a definition logic node. An output keeps the
// inputs wired to it in a ring (grown to max(32, 2 x capacity), halved below half full above 32,
// freed when empty) and pushes its value into each of them on `propagate`; an input holds the last
// value pushed into it. Only the setter of an input's own type acts, so a mistyped link carries
// nothing.
//
// The port record (`serialise`, `serialise_xml`, same keys):
//   bool      "editor_connected" (u32, omitted when 0), "value" ("true", omitted when false);
//             binary u32, 1 byte (true only for 1)
//   number    "editor_connected", "value" (omitted when 0); binary u32, f32
//   composite "editor_connected", child "value" with "bools" and "01".."32" (each omitted when
//             0, the child dropped when empty); binary u32, u32, 32 x f32
//   video, audio  "editor_connected" only; binary u32
// Values read from files that are not finite read as 0.

#include "engine/core/math/finite_or.h"
#include "engine/core/vx_ring_array.h"
#include "engine/serialise/vx_archive.h"
#include "engine/serialise/vx_xml_document.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_data.h"
#include "vehicle/components/logic_ports/c_vehicle_slot_base.h"

#include <algorithm>
#include <cstdint>
#include <limits>

class c_definition_logic_node;

template <typename T>
class c_vehicle_logic_slot_input;
template <typename T>
class c_vehicle_logic_slot_output;

class c_vehicle_logic_slot_input_bool;
class c_vehicle_logic_slot_input_f32;
class c_vehicle_logic_slot_input_composite;
class c_vehicle_logic_slot_input_video;
class c_vehicle_logic_slot_input_audio;
class c_vehicle_logic_slot_output_bool;
class c_vehicle_logic_slot_output_f32;
class c_vehicle_logic_slot_output_composite;
class c_vehicle_logic_slot_output_video;
class c_vehicle_logic_slot_output_audio;

class c_vehicle_logic_slot : public c_vehicle_slot_base
{
public:
    [[nodiscard]] c_vehicle_logic_slot* as_logic() override { return this; }

    // Outputs only: append, remove (the last link takes its place), empty and free.
    virtual void connect(c_vehicle_logic_slot* /*input*/) {}
    virtual void disconnect(c_vehicle_logic_slot* /*input*/) {}
    virtual void disconnect_all() {}
    // Clears the value: false, 0, every channel and word zero, audio samples freed.
    virtual void reset_value() = 0;
    // Inputs of the matching type store the value; every other port ignores it.
    virtual void set_bool(bool /*value*/) {}
    virtual void set_f32(float /*value*/) {}
    virtual void set_composite(const c_vehicle_logic_data_composite& /*value*/) {}
    virtual void set_video(const c_vehicle_logic_data_video& /*value*/) {}
    virtual void set_audio(const c_vehicle_logic_data_audio& /*value*/) {}
    // The port record through the XML document alone.
    virtual void serialise_xml(vx_xml_document& document, vx_xml_node* element) = 0;
    // The port record in either archive mode (flags are the component's record flags).
    virtual void serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element) = 0;

    [[nodiscard]] virtual c_vehicle_logic_slot_input_bool* as_input_bool() { return nullptr; }
    [[nodiscard]] virtual c_vehicle_logic_slot_output_bool* as_output_bool() { return nullptr; }
    [[nodiscard]] virtual c_vehicle_logic_slot_input_f32* as_input_f32() { return nullptr; }
    [[nodiscard]] virtual c_vehicle_logic_slot_output_f32* as_output_f32() { return nullptr; }
    [[nodiscard]] virtual c_vehicle_logic_slot_input_composite* as_input_composite() { return nullptr; }
    [[nodiscard]] virtual c_vehicle_logic_slot_output_composite* as_output_composite() { return nullptr; }
    [[nodiscard]] virtual c_vehicle_logic_slot_input_video* as_input_video() { return nullptr; }
    [[nodiscard]] virtual c_vehicle_logic_slot_output_video* as_output_video() { return nullptr; }
    [[nodiscard]] virtual c_vehicle_logic_slot_input_audio* as_input_audio() { return nullptr; }
    [[nodiscard]] virtual c_vehicle_logic_slot_output_audio* as_output_audio() { return nullptr; }

    // The bound definition node (not owned); null until the component binds its ports.
    c_definition_logic_node* node = nullptr;

protected:
    c_vehicle_logic_slot() = default;
    c_vehicle_logic_slot(const c_vehicle_logic_slot&) = default;
    c_vehicle_logic_slot& operator=(const c_vehicle_logic_slot&) = default;
    ~c_vehicle_logic_slot() = default;
};

// The value half of the port record and the value operations, one overload set per payload.
void logic_value_clear(bool& value);
void logic_value_clear(float& value);
void logic_value_clear(c_vehicle_logic_data_composite& value);
void logic_value_clear(c_vehicle_logic_data_video& value);
void logic_value_clear(c_vehicle_logic_data_audio& value);
void logic_value_serialise_xml(vx_xml_document& document, vx_xml_node* element, bool& value);
void logic_value_serialise_xml(vx_xml_document& document, vx_xml_node* element, float& value);
void logic_value_serialise_xml(vx_xml_document& document, vx_xml_node* element,
                               c_vehicle_logic_data_composite& value);
void logic_value_serialise_xml(vx_xml_document& document, vx_xml_node* element,
                               c_vehicle_logic_data_video& value);
void logic_value_serialise_xml(vx_xml_document& document, vx_xml_node* element,
                               c_vehicle_logic_data_audio& value);
void logic_value_serialise_binary(vx_binary_stream& stream, bool& value);
void logic_value_serialise_binary(vx_binary_stream& stream, float& value);
void logic_value_serialise_binary(vx_binary_stream& stream, c_vehicle_logic_data_composite& value);
void logic_value_serialise_binary(vx_binary_stream& stream, c_vehicle_logic_data_video& value);
void logic_value_serialise_binary(vx_binary_stream& stream, c_vehicle_logic_data_audio& value);
void logic_value_send(c_vehicle_logic_slot& input, const bool& value);
void logic_value_send(c_vehicle_logic_slot& input, const float& value);
void logic_value_send(c_vehicle_logic_slot& input, const c_vehicle_logic_data_composite& value);
void logic_value_send(c_vehicle_logic_slot& input, const c_vehicle_logic_data_video& value);
void logic_value_send(c_vehicle_logic_slot& input, const c_vehicle_logic_data_audio& value);

// "editor_connected" then the value.
void logic_slot_serialise_xml(vx_xml_document& document, vx_xml_node* element,
                              std::uint32_t& editor_connected);
void logic_slot_serialise_binary(vx_binary_stream& stream, std::uint32_t& editor_connected);

// Shared record routines of both templates.
template <typename T>
void logic_slot_serialise(vx_archive& archive, vx_xml_node* element, std::uint32_t& editor_connected,
                          T& value)
{
    if (archive.is_xml())
    {
        if (vx_xml_document* document = archive.get_document())
        {
            logic_slot_serialise_xml(*document, element, editor_connected);
            logic_value_serialise_xml(*document, element, value);
        }
        return;
    }
    if (vx_binary_stream* stream = archive.get_stream())
    {
        logic_slot_serialise_binary(*stream, editor_connected);
        logic_value_serialise_binary(*stream, value);
    }
}

template <typename T>
class c_vehicle_logic_slot_input : public c_vehicle_logic_slot
{
public:
    void reset_value() override { logic_value_clear(value); }
    void serialise_xml(vx_xml_document& document, vx_xml_node* element) override
    {
        logic_slot_serialise_xml(document, element, editor_connected);
        logic_value_serialise_xml(document, element, value);
    }
    void serialise(std::uint32_t /*flags*/, vx_archive& archive, vx_xml_node* element) override
    {
        logic_slot_serialise(archive, element, editor_connected, value);
    }

    T value{};

protected:
    ~c_vehicle_logic_slot_input() = default;
};

template <typename T>
class c_vehicle_logic_slot_output : public c_vehicle_logic_slot
{
public:
    c_vehicle_logic_slot_output() = default;
    c_vehicle_logic_slot_output(const c_vehicle_logic_slot_output&) = delete;
    c_vehicle_logic_slot_output& operator=(const c_vehicle_logic_slot_output&) = delete;

    void propagate() override
    {
        for (c_vehicle_logic_slot* input : links)
        {
            logic_value_send(*input, value);
        }
    }
    void connect(c_vehicle_logic_slot* input) override { links.push_back(input); }
    void disconnect(c_vehicle_logic_slot* input) override
    {
        for (std::uint32_t i = 0; i < links.size(); ++i)
        {
            if (links.at(i) == input)
            {
                links.erase_swap_last(i);
                return;
            }
        }
    }
    void disconnect_all() override { links.free_storage(); }
    void reset_value() override { logic_value_clear(value); }
    void serialise_xml(vx_xml_document& document, vx_xml_node* element) override
    {
        logic_slot_serialise_xml(document, element, editor_connected);
        logic_value_serialise_xml(document, element, value);
    }
    void serialise(std::uint32_t /*flags*/, vx_archive& archive, vx_xml_node* element) override
    {
        logic_slot_serialise(archive, element, editor_connected, value);
    }

    T value{};
    // The wired inputs (not owned), in connect order until a removal moves the last one.
    vx_ring_array<c_vehicle_logic_slot*> links;

protected:
    ~c_vehicle_logic_slot_output() = default;
};

extern template class c_vehicle_logic_slot_input<bool>;
extern template class c_vehicle_logic_slot_input<float>;
extern template class c_vehicle_logic_slot_input<c_vehicle_logic_data_composite>;
extern template class c_vehicle_logic_slot_input<c_vehicle_logic_data_video>;
extern template class c_vehicle_logic_slot_input<c_vehicle_logic_data_audio>;
extern template class c_vehicle_logic_slot_output<bool>;
extern template class c_vehicle_logic_slot_output<float>;
extern template class c_vehicle_logic_slot_output<c_vehicle_logic_data_composite>;
extern template class c_vehicle_logic_slot_output<c_vehicle_logic_data_video>;
extern template class c_vehicle_logic_slot_output<c_vehicle_logic_data_audio>;

class c_vehicle_logic_slot_input_bool final : public c_vehicle_logic_slot_input<bool>
{
public:
    void set_bool(bool v) override { value = v; }
    [[nodiscard]] c_vehicle_logic_slot_input_bool* as_input_bool() override { return this; }
};

class c_vehicle_logic_slot_input_f32 final : public c_vehicle_logic_slot_input<float>
{
public:
    // NaN reads 0, infinities the largest number, then the quantity's range: what any producer
    // sends, and what a record holds, stays finite and in range.
    void set_f32(float v) override
    {
        value = v;
        keep_in_range();
    }
    // Before a write and after a read alike.
    void serialise_xml(vx_xml_document& document, vx_xml_node* element) override
    {
        keep_in_range();
        c_vehicle_logic_slot_input<float>::serialise_xml(document, element);
        keep_in_range();
    }
    void serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element) override
    {
        keep_in_range();
        c_vehicle_logic_slot_input<float>::serialise(flags, archive, element);
        keep_in_range();
    }
    // The range of the quantity the component reads from this input (low <= high, both finite);
    // the value held is brought into it at once.
    void set_range(float range_low, float range_high)
    {
        low = range_low;
        high = range_high;
        keep_in_range();
    }
    [[nodiscard]] float range_low() const { return low; }
    [[nodiscard]] float range_high() const { return high; }
    [[nodiscard]] c_vehicle_logic_slot_input_f32* as_input_f32() override { return this; }

private:
    void keep_in_range() { value = std::clamp(finite_clamped(value), low, high); }

    float low = -std::numeric_limits<float>::max();
    float high = std::numeric_limits<float>::max();
};

class c_vehicle_logic_slot_input_composite final
    : public c_vehicle_logic_slot_input<c_vehicle_logic_data_composite>
{
public:
    void set_composite(const c_vehicle_logic_data_composite& v) override
    {
        value = v;
        for (float& channel : value.channels)
        {
            channel = finite_clamped(channel);
        }
    }
    [[nodiscard]] c_vehicle_logic_slot_input_composite* as_input_composite() override { return this; }
};

class c_vehicle_logic_slot_input_video final : public c_vehicle_logic_slot_input<c_vehicle_logic_data_video>
{
public:
    void set_video(const c_vehicle_logic_data_video& v) override { value = v; }
    [[nodiscard]] c_vehicle_logic_slot_input_video* as_input_video() override { return this; }
};

class c_vehicle_logic_slot_input_audio final : public c_vehicle_logic_slot_input<c_vehicle_logic_data_audio>
{
public:
    void set_audio(const c_vehicle_logic_data_audio& v) override { value.assign(v); }
    [[nodiscard]] c_vehicle_logic_slot_input_audio* as_input_audio() override { return this; }
};

class c_vehicle_logic_slot_output_bool final : public c_vehicle_logic_slot_output<bool>
{
public:
    [[nodiscard]] c_vehicle_logic_slot_output_bool* as_output_bool() override { return this; }
};

class c_vehicle_logic_slot_output_f32 final : public c_vehicle_logic_slot_output<float>
{
public:
    [[nodiscard]] c_vehicle_logic_slot_output_f32* as_output_f32() override { return this; }
};

class c_vehicle_logic_slot_output_composite final
    : public c_vehicle_logic_slot_output<c_vehicle_logic_data_composite>
{
public:
    [[nodiscard]] c_vehicle_logic_slot_output_composite* as_output_composite() override { return this; }
};

class c_vehicle_logic_slot_output_video final : public c_vehicle_logic_slot_output<c_vehicle_logic_data_video>
{
public:
    [[nodiscard]] c_vehicle_logic_slot_output_video* as_output_video() override { return this; }
};

class c_vehicle_logic_slot_output_audio final : public c_vehicle_logic_slot_output<c_vehicle_logic_data_audio>
{
public:
    [[nodiscard]] c_vehicle_logic_slot_output_audio* as_output_audio() override { return this; }
};
