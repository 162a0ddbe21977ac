#pragma once
// Blend values: a number that moves from where it is to a target over a counted number of update
// steps along an easing curve. Steps are counted, not timed: the owner calls update once per frame
// or tick.

#include "engine/core/math/vx_vec_types.h"

#include <concepts>
#include <cstdint>

// Which part of the curve is eased.
enum e_blend_mode : std::uint32_t
{
    e_blend_mode_linear = 0,
    e_blend_mode_in = 1,
    e_blend_mode_out = 2,
    e_blend_mode_in_out = 3,
    // Any larger value keeps the value at the start of the blend.
};

// Curve family; 4 and every value not listed is bounce.
enum e_blend_kind : std::uint32_t
{
    e_blend_kind_power = 0,
    e_blend_kind_exponential = 1,
    e_blend_kind_sine = 2,
    e_blend_kind_circular = 3,
    e_blend_kind_bounce = 4,
    e_blend_kind_back = 5,
};

template <typename T>
concept blend_scalar = std::same_as<T, float> || std::same_as<T, short>;

// Bounce-out curve at step t of d, from b by c. Short values are computed in single precision and
// truncated toward zero.
template <blend_scalar T>
T ease_bounce_out(float t, T b, T c, float d);

template <blend_scalar T>
class c_math_blend_value
{
public:
    c_math_blend_value() = default;
    c_math_blend_value(T initial, float duration_, std::uint32_t mode_, std::uint32_t kind_);
    c_math_blend_value(const c_math_blend_value&) = default;
    c_math_blend_value& operator=(const c_math_blend_value&) = default;
    virtual ~c_math_blend_value() = default;

    // Starts or redirects a blend from the current value. The same target changes nothing; a move of
    // more than 0.1 restarts the step count.
    c_math_blend_value& set_target(T new_target);
    // One step: counts at step 0, evaluates the curve at steps 1 to duration, then snaps onto the
    // target and goes idle.
    void update();
    T get() const { return value; }
    // True while the magnitude of change exceeds 0.001.
    virtual bool is_blending() const;
    // The curve's value at step t; reads overshoot and degree.
    T evaluate_curve(float t, T b, T c, float d, std::uint32_t mode_, std::uint32_t kind_) const;

    std::uint32_t mode = e_blend_mode_linear;
    std::uint32_t kind = e_blend_kind_power;
    T target = 0;
    T value = 0;
    float step = 0.0f;
    float duration = 20.0f;
    T start = 0;
    T change = 0;
    float overshoot = 1.7f;  // back curves
    std::uint8_t degree = 2; // power curves: 1 linear ... 4 quartic, any other quintic
};

extern template class c_math_blend_value<float>;
extern template class c_math_blend_value<short>;

// An RGBA colour fading as four short blend values (channel values 0 to 255).
class blend_color8
{
public:
    blend_color8() = default;
    blend_color8(const vx_color& color, float duration);
    blend_color8(const blend_color8&) = default;
    blend_color8& operator=(const blend_color8&) = default;
    virtual ~blend_color8() = default;

    // The four channel values taken as bytes.
    vx_color get() const;

    c_math_blend_value<short> red;
    c_math_blend_value<short> green;
    c_math_blend_value<short> blue;
    c_math_blend_value<short> alpha;
};
