// The wave field's 2-D transform against a plain double-precision DFT: sign, layout and scale.

#include "world/environment/ocean_fft_64.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace
{

using cd = std::complex<double>;
constexpr int side = 64;
constexpr double pi = 3.14159265358979323846;

// X[kr][kc] = sum over r, c of x[r][c] e^(-2 pi i (kr r + kc c) / 64), one dimension at a time.
std::vector<cd> reference_dft(const std::vector<cd>& input)
{
    std::vector<cd> rows(input.size());
    for (int r = 0; r < side; ++r)
        for (int kc = 0; kc < side; ++kc)
        {
            cd sum = 0;
            for (int c = 0; c < side; ++c)
                sum += input[r * side + c] * std::polar(1.0, -2.0 * pi * kc * c / side);
            rows[r * side + kc] = sum;
        }
    std::vector<cd> output(input.size());
    for (int kc = 0; kc < side; ++kc)
        for (int kr = 0; kr < side; ++kr)
        {
            cd sum = 0;
            for (int r = 0; r < side; ++r)
                sum += rows[r * side + kc] * std::polar(1.0, -2.0 * pi * kr * r / side);
            output[kr * side + kc] = sum;
        }
    return output;
}

struct transform_case
{
    const char* what;
    // The value at (row, column).
    std::function<cd(int, int)> value;
};

TEST(OceanFft64, MatchesThePlainTransform)
{
    std::uint32_t state = 7;
    const auto noise = [&state]()
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / 16777216.0 - 0.5;
    };
    std::vector<cd> noisy(side * side);
    for (cd& value : noisy)
        value = {noise(), noise()};
    const transform_case cases[] = {
        {"impulse at the origin",
         [](int r, int c) {
             return r == 0 && c == 0 ? cd{1.0, 0.0} : cd{};
         }},
        // Row and column swapped would show here: the peak of e^(-2 pi i (3 kr + 5 kc) / 64).
        {"impulse at row 3, column 5",
         [](int r, int c) {
             return r == 3 && c == 5 ? cd{2.0, -1.0} : cd{};
         }},
        // A plane wave e^(2 pi i (7 r + 2 c) / 64) transforms to 4096 at (7, 2) and 0 elsewhere.
        {"plane wave", [](int r, int c) { return std::polar(1.0, 2.0 * pi * (7.0 * r + 2.0 * c) / side); }},
        {"noise", [&noisy](int r, int c) { return noisy[r * side + c]; }},
    };
    const auto plan = std::make_unique<ocean_fft_64>();
    for (const transform_case& test : cases)
    {
        SCOPED_TRACE(test.what);
        std::vector<cd> input(side * side);
        const auto buffer = std::make_unique<ocean_fft_buffer>();
        for (int r = 0; r < side; ++r)
            for (int c = 0; c < side; ++c)
            {
                input[r * side + c] = test.value(r, c);
                buffer->values[r * side + c] = {static_cast<float>(input[r * side + c].real()),
                                                static_cast<float>(input[r * side + c].imag())};
            }
        plan->transform(*buffer);
        const std::vector<cd> expected = reference_dft(input);
        double scale = 0.0;
        for (const cd& value : expected)
            scale = std::max(scale, std::abs(value));
        for (int i = 0; i < side * side; ++i)
        {
            const cd got{buffer->values[i].re, buffer->values[i].im};
            ASSERT_LE(std::abs(got - expected[i]), 1e-3 * scale)
                << "at row " << i / side << ", column " << i % side;
        }
    }
    // Unnormalised: the plane wave's peak holds the whole sum.
    const auto wave = std::make_unique<ocean_fft_buffer>();
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c)
        {
            const cd v = std::polar(1.0, 2.0 * pi * (7.0 * r + 2.0 * c) / side);
            wave->values[r * side + c] = {static_cast<float>(v.real()), static_cast<float>(v.imag())};
        }
    plan->transform(*wave);
    EXPECT_NEAR(wave->values[7 * side + 2].re, 4096.0f, 0.01f);
}

} // namespace
