#pragma once
// The typed pins of microcontroller blocks. A pin is a member of its block (the owner); the block
// registers it in its input or output list, which gives it its index. An input names the output
// that feeds it by (component id, output index); the design resolves that into `linked_output`.
// Bridge pins are also bound to a vehicle logic port of the host component of their own kind.
//
// Values are the logic port payloads: on/off (bool), number (float), composite, video, audio.
// Copies move the whole value; an audio copy reallocates its samples only when the count changes.
//
// The pin record (`serialise`; design pass = context flag bit 0, state pass = bit 2):
//   input, design pass  "component_id" (u32), "node_index" (u32), "disabled" (only when true);
//                       binary u32, u32, one byte
//   state pass          "v": on/off written only when true (binary one byte, only 1 reads true);
//                       number written unless exactly 0 (NaN is written; binary four bytes);
//                       composite a child "v" ("bools", "01".."32"; binary u32 and 32 floats);
//                       video and audio store nothing and reading leaves the value.
//   A number or composite channel read from a file that is not finite reads 0.
//
// Pointers held by pins (owner, bound port, linked output) are non-owning.

#include "definitions/microcontroller_records/c_definition_logic_node.h"
#include "engine/core/vx_ring_array.h"
#include "engine/serialise/vx_archive.h"
#include "engine/serialise/vx_serialise_context.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_data.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"

#include <cstdint>

class c_microprocessor_component_base;
class c_microprocessor_logic_node_input;
class c_microprocessor_logic_node_output;
class c_microprocessor_logic_node_input_bool;
class c_microprocessor_logic_node_input_f32;
class c_microprocessor_logic_node_input_composite;
class c_microprocessor_logic_node_input_video;
class c_microprocessor_logic_node_input_audio;
class c_microprocessor_logic_node_output_bool;
class c_microprocessor_logic_node_output_f32;
class c_microprocessor_logic_node_output_composite;
class c_microprocessor_logic_node_output_video;
class c_microprocessor_logic_node_output_audio;

// The host component's logic ports, in their order (non-owning; null entries are skipped).
using microprocessor_port_list = vx_ring_array<c_vehicle_logic_slot*>;

class c_microprocessor_logic_node
{
public:
    c_microprocessor_logic_node() = default;
    virtual ~c_microprocessor_logic_node() = default;
    // Pins are members of their block and point back at it: never copied or moved.
    c_microprocessor_logic_node(const c_microprocessor_logic_node&) = delete;
    c_microprocessor_logic_node& operator=(const c_microprocessor_logic_node&) = delete;

    [[nodiscard]] virtual c_microprocessor_logic_node_input* as_input() { return nullptr; }
    [[nodiscard]] virtual c_microprocessor_logic_node_output* as_output() { return nullptr; }
    // On/off, number, composite, video or audio.
    [[nodiscard]] virtual e_logic_node_type get_type() const = 0;
    [[nodiscard]] virtual bool is_input() const = 0;

    // The block that holds the pin (not owned); null until registered.
    c_microprocessor_component_base* owner = nullptr;
    // Position in the owner's input or output list.
    std::int32_t index = 0;
};

class c_microprocessor_logic_node_output : public c_microprocessor_logic_node
{
public:
    [[nodiscard]] c_microprocessor_logic_node_output* as_output() override { return this; }
    [[nodiscard]] bool is_input() const override { return false; }

    // The pin typed when it is of that kind, else null.
    [[nodiscard]] virtual c_microprocessor_logic_node_output_bool* as_bool() { return nullptr; }
    [[nodiscard]] virtual c_microprocessor_logic_node_output_f32* as_f32() { return nullptr; }
    [[nodiscard]] virtual c_microprocessor_logic_node_output_composite* as_composite() { return nullptr; }
    [[nodiscard]] virtual c_microprocessor_logic_node_output_video* as_video() { return nullptr; }
    [[nodiscard]] virtual c_microprocessor_logic_node_output_audio* as_audio() { return nullptr; }

    // Copies the value into the bound port's held value; nothing when unbound.
    virtual void push_to_port() = 0;
    // Binds the counter-th output port of this kind in the list (counting from 0) and adds 1 to
    // the counter; when the list has fewer, the pin stays unbound and the counter unchanged.
    virtual void bind_port(const microprocessor_port_list& ports, std::uint32_t& counter) = 0;
    // The value under "v" in the state pass.
    virtual void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node) = 0;
};

class c_microprocessor_logic_node_input : public c_microprocessor_logic_node
{
public:
    [[nodiscard]] c_microprocessor_logic_node_input* as_input() override { return this; }
    [[nodiscard]] bool is_input() const override { return true; }

    [[nodiscard]] virtual c_microprocessor_logic_node_input_bool* as_bool() { return nullptr; }
    [[nodiscard]] virtual c_microprocessor_logic_node_input_f32* as_f32() { return nullptr; }
    [[nodiscard]] virtual c_microprocessor_logic_node_input_composite* as_composite() { return nullptr; }
    [[nodiscard]] virtual c_microprocessor_logic_node_input_video* as_video() { return nullptr; }
    [[nodiscard]] virtual c_microprocessor_logic_node_input_audio* as_audio() { return nullptr; }

    [[nodiscard]] virtual c_microprocessor_logic_node_output* get_linked_output() const = 0;
    // Null clears the link. An output of this pin's kind becomes the linked output; an output of
    // another kind leaves the previous link as it was (callers clear first).
    virtual void link(c_microprocessor_logic_node_output* output) = 0;
    // Copies the bound port's held value into the pin; nothing when unbound.
    virtual void pull_from_port() = 0;
    // Copies the linked output's value into the pin; nothing (the value stays) when unlinked.
    virtual void latch() = 0;
    // Writes the pin's value into the output's; nothing when the output is of another kind.
    virtual void copy_to_output(c_microprocessor_logic_node_output& output) = 0;
    // As for outputs, among the input ports of the list.
    virtual void bind_port(const microprocessor_port_list& ports, std::uint32_t& counter) = 0;
    // Link keys in the design pass, the value in the state pass.
    virtual void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node) = 0;

    // Id of the block whose output feeds this input; 0 is not linked.
    std::uint32_t link_component_id = 0;
    // That output's index among the feeding block's outputs.
    std::uint32_t link_node_index = 0;
    // The evaluation does not latch a disabled input of a block, which keeps its value.
    bool disabled = false;
};

// What each value type binds to: its kind and the host's port classes.
template <typename T>
struct microprocessor_pin_traits;

template <>
struct microprocessor_pin_traits<bool>
{
    static constexpr e_logic_node_type kind = e_logic_node_type::on_off;
    using input_port = c_vehicle_logic_slot_input_bool;
    using output_port = c_vehicle_logic_slot_output_bool;
};

template <>
struct microprocessor_pin_traits<float>
{
    static constexpr e_logic_node_type kind = e_logic_node_type::number;
    using input_port = c_vehicle_logic_slot_input_f32;
    using output_port = c_vehicle_logic_slot_output_f32;
};

template <>
struct microprocessor_pin_traits<c_vehicle_logic_data_composite>
{
    static constexpr e_logic_node_type kind = e_logic_node_type::composite;
    using input_port = c_vehicle_logic_slot_input_composite;
    using output_port = c_vehicle_logic_slot_output_composite;
};

template <>
struct microprocessor_pin_traits<c_vehicle_logic_data_video>
{
    static constexpr e_logic_node_type kind = e_logic_node_type::video;
    using input_port = c_vehicle_logic_slot_input_video;
    using output_port = c_vehicle_logic_slot_output_video;
};

template <>
struct microprocessor_pin_traits<c_vehicle_logic_data_audio>
{
    static constexpr e_logic_node_type kind = e_logic_node_type::audio;
    using input_port = c_vehicle_logic_slot_input_audio;
    using output_port = c_vehicle_logic_slot_output_audio;
};

template <typename T>
class c_microprocessor_logic_node_output_value : public c_microprocessor_logic_node_output
{
public:
    using port_type = typename microprocessor_pin_traits<T>::output_port;

    [[nodiscard]] e_logic_node_type get_type() const override { return microprocessor_pin_traits<T>::kind; }
    void push_to_port() override;
    void bind_port(const microprocessor_port_list& ports, std::uint32_t& counter) override;
    void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node) override;

    // The host's output port (not owned); null unless bound.
    port_type* bound_port = nullptr;
    T value{};
};

template <typename T>
class c_microprocessor_logic_node_input_value : public c_microprocessor_logic_node_input
{
public:
    using port_type = typename microprocessor_pin_traits<T>::input_port;
    using output_type = c_microprocessor_logic_node_output_value<T>;

    [[nodiscard]] e_logic_node_type get_type() const override { return microprocessor_pin_traits<T>::kind; }
    [[nodiscard]] c_microprocessor_logic_node_output* get_linked_output() const override
    {
        return linked_output;
    }
    void link(c_microprocessor_logic_node_output* output) override;
    void pull_from_port() override;
    void latch() override;
    void copy_to_output(c_microprocessor_logic_node_output& output) override;
    void bind_port(const microprocessor_port_list& ports, std::uint32_t& counter) override;
    void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node) override;

    // The host's input port (not owned); null unless bound.
    port_type* bound_port = nullptr;
    // The resolved source (not owned); null while unresolved. Never saved.
    output_type* linked_output = nullptr;
    T value{};
};

extern template class c_microprocessor_logic_node_output_value<bool>;
extern template class c_microprocessor_logic_node_output_value<float>;
extern template class c_microprocessor_logic_node_output_value<c_vehicle_logic_data_composite>;
extern template class c_microprocessor_logic_node_output_value<c_vehicle_logic_data_video>;
extern template class c_microprocessor_logic_node_output_value<c_vehicle_logic_data_audio>;
extern template class c_microprocessor_logic_node_input_value<bool>;
extern template class c_microprocessor_logic_node_input_value<float>;
extern template class c_microprocessor_logic_node_input_value<c_vehicle_logic_data_composite>;
extern template class c_microprocessor_logic_node_input_value<c_vehicle_logic_data_video>;
extern template class c_microprocessor_logic_node_input_value<c_vehicle_logic_data_audio>;

class c_microprocessor_logic_node_input_bool final : public c_microprocessor_logic_node_input_value<bool>
{
public:
    [[nodiscard]] c_microprocessor_logic_node_input_bool* as_bool() override { return this; }
};

class c_microprocessor_logic_node_input_f32 final : public c_microprocessor_logic_node_input_value<float>
{
public:
    [[nodiscard]] c_microprocessor_logic_node_input_f32* as_f32() override { return this; }
};

class c_microprocessor_logic_node_input_composite final
    : public c_microprocessor_logic_node_input_value<c_vehicle_logic_data_composite>
{
public:
    [[nodiscard]] c_microprocessor_logic_node_input_composite* as_composite() override { return this; }
};

class c_microprocessor_logic_node_input_video final
    : public c_microprocessor_logic_node_input_value<c_vehicle_logic_data_video>
{
public:
    [[nodiscard]] c_microprocessor_logic_node_input_video* as_video() override { return this; }
};

class c_microprocessor_logic_node_input_audio final
    : public c_microprocessor_logic_node_input_value<c_vehicle_logic_data_audio>
{
public:
    [[nodiscard]] c_microprocessor_logic_node_input_audio* as_audio() override { return this; }
};

class c_microprocessor_logic_node_output_bool final : public c_microprocessor_logic_node_output_value<bool>
{
public:
    [[nodiscard]] c_microprocessor_logic_node_output_bool* as_bool() override { return this; }
};

class c_microprocessor_logic_node_output_f32 final : public c_microprocessor_logic_node_output_value<float>
{
public:
    [[nodiscard]] c_microprocessor_logic_node_output_f32* as_f32() override { return this; }
};

class c_microprocessor_logic_node_output_composite final
    : public c_microprocessor_logic_node_output_value<c_vehicle_logic_data_composite>
{
public:
    [[nodiscard]] c_microprocessor_logic_node_output_composite* as_composite() override { return this; }
};

class c_microprocessor_logic_node_output_video final
    : public c_microprocessor_logic_node_output_value<c_vehicle_logic_data_video>
{
public:
    [[nodiscard]] c_microprocessor_logic_node_output_video* as_video() override { return this; }
};

class c_microprocessor_logic_node_output_audio final
    : public c_microprocessor_logic_node_output_value<c_vehicle_logic_data_audio>
{
public:
    [[nodiscard]] c_microprocessor_logic_node_output_audio* as_audio() override { return this; }
};

// The pin classes of each value type, for templates over the value (bridges).
template <typename T>
struct microprocessor_pin_classes;

template <>
struct microprocessor_pin_classes<bool>
{
    using input = c_microprocessor_logic_node_input_bool;
    using output = c_microprocessor_logic_node_output_bool;
};

template <>
struct microprocessor_pin_classes<float>
{
    using input = c_microprocessor_logic_node_input_f32;
    using output = c_microprocessor_logic_node_output_f32;
};

template <>
struct microprocessor_pin_classes<c_vehicle_logic_data_composite>
{
    using input = c_microprocessor_logic_node_input_composite;
    using output = c_microprocessor_logic_node_output_composite;
};

template <>
struct microprocessor_pin_classes<c_vehicle_logic_data_video>
{
    using input = c_microprocessor_logic_node_input_video;
    using output = c_microprocessor_logic_node_output_video;
};

template <>
struct microprocessor_pin_classes<c_vehicle_logic_data_audio>
{
    using input = c_microprocessor_logic_node_input_audio;
    using output = c_microprocessor_logic_node_output_audio;
};
