// Kept out of unity batches: the one file that includes the transform library and its macros.
#include "world/environment/ocean_fft_64.h"

#include <kiss_fftnd.h>

#include <cstddef>
#include <new>

static_assert(sizeof(ocean_complex) == sizeof(kiss_fft_cpx) &&
                  alignof(ocean_complex) <= alignof(kiss_fft_cpx),
              "ocean_complex must share the library's complex layout");
static_assert(sizeof(ocean_fft_buffer) == sizeof(kiss_fft_cpx) * ocean_fft_size);

void ocean_fft_64::plan_deleter::operator()(void* plan) const
{
    kiss_fft_free(plan);
}

ocean_fft_64::ocean_fft_64()
{
    const int dims[2] = {static_cast<int>(ocean_fft_side), static_cast<int>(ocean_fft_side)};
    kiss_fftnd_cfg plan = kiss_fftnd_alloc(dims, 2, 0, nullptr, nullptr);
    if (plan == nullptr)
        throw std::bad_alloc();
    m_plan.reset(plan);
}

ocean_fft_64::~ocean_fft_64() = default;

void ocean_fft_64::transform(ocean_fft_buffer& buffer) const
{
    // With two dimensions the library passes between the data and its own work buffer, so the
    // same buffer may be input and output and nothing is allocated.
    auto* data = reinterpret_cast<kiss_fft_cpx*>(buffer.values.data());
    kiss_fftnd(static_cast<kiss_fftnd_cfg>(m_plan.get()), data, data);
}
