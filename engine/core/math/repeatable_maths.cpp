// Kept out of unity batches: compiled with its own floating-point options.
// Optimised under the sanitizers: the wave field calls it twice per spectrum entry every tick.
#include "engine/core/math/repeatable_maths.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace
{

constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// pi/2 in three parts; the first two hold 33 significant bits each, so n * part is exact for
// |n| < 2^20.
constexpr double half_pi_1 = 1.57079632673412561417e+00;
constexpr double half_pi_2 = 6.07710050630396597660e-11;
constexpr double half_pi_3 = 2.02226624879595063154e-21;
constexpr double two_over_pi = 6.36619772367581382433e-01;
constexpr double two_pi = 6.28318530717958623200e+00;
// Beyond this the three-part reduction would lose bits: the argument is first taken modulo
// 2 pi (an exact operation) instead.
constexpr double short_reduction_limit = 1.0e6;

// ln 2 in two parts; the first ends in 21 zero bits, so n * part is exact for the exponents
// of float.
constexpr double ln2_high = 6.93147180369123816490e-01;
constexpr double ln2_low = 1.90821492927058770002e-10;
constexpr double inverse_ln2 = 1.44269504088896338700e+00;
constexpr double sqrt_half = 7.07106781186547524401e-01;

// Above and below these e^x is beyond float (infinity) or rounds to 0.
constexpr double exp_overflow = 88.8;
constexpr double exp_underflow = -104.0;

// 1 / n!, folded at compile time.
constexpr double inverse_factorial(int n)
{
    double value = 1.0;
    for (int i = 2; i <= n; ++i)
        value *= static_cast<double>(i);
    return 1.0 / value;
}

// sin r for |r| <= pi/4 (and a little more): the series to r^17 in Horner form.
double sin_kernel(double r)
{
    const double r2 = r * r;
    double q = inverse_factorial(17);
    q = q * r2 - inverse_factorial(15);
    q = q * r2 + inverse_factorial(13);
    q = q * r2 - inverse_factorial(11);
    q = q * r2 + inverse_factorial(9);
    q = q * r2 - inverse_factorial(7);
    q = q * r2 + inverse_factorial(5);
    q = q * r2 - inverse_factorial(3);
    return r + r * r2 * q;
}

// cos r for |r| <= pi/4 (and a little more): the series to r^18 in Horner form.
double cos_kernel(double r)
{
    const double r2 = r * r;
    double c = -inverse_factorial(18);
    c = c * r2 + inverse_factorial(16);
    c = c * r2 - inverse_factorial(14);
    c = c * r2 + inverse_factorial(12);
    c = c * r2 - inverse_factorial(10);
    c = c * r2 + inverse_factorial(8);
    c = c * r2 - inverse_factorial(6);
    c = c * r2 + inverse_factorial(4);
    c = c * r2 - inverse_factorial(2);
    return 1.0 + r2 * c;
}

// x = n * pi/2 + r with |r| <= about pi/4; gives r and n mod 4.
double reduce_half_pi(double x, int& quadrant)
{
    if (std::fabs(x) > short_reduction_limit)
        x = std::fmod(x, two_pi);
    const double n = std::floor(x * two_over_pi + 0.5);
    quadrant = static_cast<int>(static_cast<std::int64_t>(n) & 3);
    return ((x - n * half_pi_1) - n * half_pi_2) - n * half_pi_3;
}

// sin of r + quadrant * pi / 2, for r within [-pi/4, pi/4].
double sin_of_quadrant(double r, int quadrant)
{
    switch (quadrant & 3)
    {
    case 0:
        return sin_kernel(r);
    case 1:
        return cos_kernel(r);
    case 2:
        return -sin_kernel(r);
    default:
        return -cos_kernel(r);
    }
}

} // namespace

float repeatable_sin(float x)
{
    const double value = x;
    if (!std::isfinite(value))
        return static_cast<float>(nan_value);
    int quadrant = 0;
    const double r = reduce_half_pi(value, quadrant);
    return static_cast<float>(sin_of_quadrant(r, quadrant));
}

// cos x = sin(x + pi / 2): one quadrant on.
float repeatable_cos(float x)
{
    const double value = x;
    if (!std::isfinite(value))
        return static_cast<float>(nan_value);
    int quadrant = 0;
    const double r = reduce_half_pi(value, quadrant);
    return static_cast<float>(sin_of_quadrant(r, quadrant + 1));
}

void repeatable_sin_cos(float x, float& sin_x, float& cos_x)
{
    const double value = x;
    if (!std::isfinite(value))
    {
        sin_x = static_cast<float>(nan_value);
        cos_x = sin_x;
        return;
    }
    int quadrant = 0;
    const double r = reduce_half_pi(value, quadrant);
    // The two kernels, each once: an even quadrant takes sin from the sine kernel and cos from
    // the cosine kernel, an odd one the other way round.
    const double s = sin_kernel(r);
    const double c = cos_kernel(r);
    switch (quadrant & 3)
    {
    case 0:
        sin_x = static_cast<float>(s);
        cos_x = static_cast<float>(c);
        break;
    case 1:
        sin_x = static_cast<float>(c);
        cos_x = static_cast<float>(-s);
        break;
    case 2:
        sin_x = static_cast<float>(-s);
        cos_x = static_cast<float>(-c);
        break;
    default:
        sin_x = static_cast<float>(-c);
        cos_x = static_cast<float>(s);
        break;
    }
}

float repeatable_exp(float x)
{
    const double value = x;
    if (std::isnan(value))
        return static_cast<float>(nan_value);
    if (value > exp_overflow)
        return static_cast<float>(infinity);
    if (value < exp_underflow)
        return 0.0f;
    const double n = std::floor(value * inverse_ln2 + 0.5);
    const double r = (value - n * ln2_high) - n * ln2_low;
    // e^r for |r| <= ln 2 / 2: the series to r^13.
    double e = inverse_factorial(13);
    for (int k = 12; k >= 1; --k)
        e = e * r + inverse_factorial(k);
    e = e * r + 1.0;
    return static_cast<float>(std::ldexp(e, static_cast<int>(n)));
}

float repeatable_log(float x)
{
    const double value = x;
    if (std::isnan(value) || value < 0.0)
        return static_cast<float>(nan_value);
    if (value == 0.0)
        return static_cast<float>(-infinity);
    if (std::isinf(value))
        return static_cast<float>(infinity);
    int exponent = 0;
    double m = std::frexp(value, &exponent);
    if (m < sqrt_half)
    {
        m *= 2.0;
        --exponent;
    }
    // ln m = 2 atanh f with f = (m - 1) / (m + 1), |f| <= 0.1716: the odd series to f^23.
    const double f = (m - 1.0) / (m + 1.0);
    const double s = f * f;
    double p = 1.0 / 23.0;
    for (int k = 21; k >= 1; k -= 2)
        p = p * s + 1.0 / static_cast<double>(k);
    const double ln_m = 2.0 * f * p;
    const double e = exponent;
    return static_cast<float>(e * ln2_high + (e * ln2_low + ln_m));
}
