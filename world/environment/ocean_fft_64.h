#pragma once
// ocean_fft_64: the plan of an unnormalised forward 2-D discrete Fourier transform of 64 x 64
// complex floats (exponent -2 pi i), laid out row-major with the row the z index. The plan is
// made once with its object and destroyed with it; a transform allocates nothing.

#include <array>
#include <cstdint>
#include <memory>

// One complex float, real part first (the layout the transform works on).
struct ocean_complex
{
    float re = 0.0f;
    float im = 0.0f;
};

inline constexpr std::uint32_t ocean_fft_side = 64;
inline constexpr std::uint32_t ocean_fft_size = ocean_fft_side * ocean_fft_side;

// A transform buffer: 64 x 64 values, 32-byte aligned.
struct alignas(32) ocean_fft_buffer
{
    std::array<ocean_complex, ocean_fft_size> values{};
};

class ocean_fft_64
{
public:
    ocean_fft_64();
    ~ocean_fft_64();
    ocean_fft_64(const ocean_fft_64&) = delete;
    ocean_fft_64& operator=(const ocean_fft_64&) = delete;

    // Transforms the buffer in place.
    void transform(ocean_fft_buffer& buffer) const;

private:
    struct plan_deleter
    {
        void operator()(void* plan) const;
    };
    std::unique_ptr<void, plan_deleter> m_plan;
};
