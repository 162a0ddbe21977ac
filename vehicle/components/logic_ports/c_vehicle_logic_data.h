#pragma once
// The three signal payloads a logic port can carry beside bool and number: composite (32 on/off
// and 32 number channels), video and audio. Their words mean what the producing and consuming
// components say; ports only copy them.

#include "engine/serialise/vx_archive.h"
#include "engine/serialise/vx_xml_document.h"

#include <array>
#include <cstdint>
#include <memory>

class c_vehicle_logic_data_composite
{
public:
    static constexpr std::uint32_t channel_count = 32;

    void clear();
    [[nodiscard]] bool get_bool(std::uint32_t channel) const;
    void set_bool(std::uint32_t channel, bool on);

    // "bools" (u32) and "01".."32" (float channels), each omitted when 0; binary u32 and 32 x f32.
    // A non-finite channel read from a file reads 0; a NaN is written.
    void serialise(vx_archive& archive, vx_xml_node* node);
    void serialise_xml(vx_xml_document& document, vx_xml_node* node);

    // Bit i is on/off channel i.
    std::uint32_t bools = 0;
    std::array<float, channel_count> channels{};
};

class c_microprocessor_lua_script;

// One draw layer of a video signal: a script that draws on the screens showing the signal.
struct c_vehicle_logic_data_video_layer
{
    std::int32_t script_key = 0;
    // Not owned: the script host of the Lua script block that added the layer.
    c_microprocessor_lua_script* script = nullptr;
};

class c_vehicle_logic_data_video
{
public:
    static constexpr std::uint32_t layer_capacity = 32;
    // flags[0]: set when a chain had more layers than fit, or looped through the same script.
    static constexpr std::uint32_t layer_overflow_flag = 0;

    void clear() { *this = {}; }

    std::array<std::uint32_t, 2> header{};
    std::uint64_t wide = 0;
    std::array<std::uint32_t, 2> words{};
    std::array<c_vehicle_logic_data_video_layer, layer_capacity> layers{};
    std::uint32_t count = 0;
    std::array<std::uint8_t, 2> flags{};
};

class c_vehicle_logic_data_audio
{
public:
    c_vehicle_logic_data_audio() = default;
    c_vehicle_logic_data_audio(const c_vehicle_logic_data_audio& other) { assign(other); }
    c_vehicle_logic_data_audio& operator=(const c_vehicle_logic_data_audio& other)
    {
        assign(other);
        return *this;
    }
    c_vehicle_logic_data_audio(c_vehicle_logic_data_audio&&) noexcept = default;
    c_vehicle_logic_data_audio& operator=(c_vehicle_logic_data_audio&&) noexcept = default;
    ~c_vehicle_logic_data_audio() = default;

    // Reallocates the samples only when the counts differ, then copies samples and words.
    void assign(const c_vehicle_logic_data_audio& other);
    // Frees the samples; count and words become 0.
    void clear();
    // `count` samples, all 0 (none for 0).
    void resize(std::uint32_t count);

    [[nodiscard]] std::uint32_t sample_count() const { return m_sample_count; }
    [[nodiscard]] float* samples() { return m_samples.get(); }
    [[nodiscard]] const float* samples() const { return m_samples.get(); }

    std::array<std::uint64_t, 3> wide{};
    std::uint32_t word = 0;

private:
    std::unique_ptr<float[]> m_samples;
    std::uint32_t m_sample_count = 0;
};
