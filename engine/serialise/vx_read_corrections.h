#pragma once
// vx_read_corrections: values a read from outside (a saved state, a vehicle file) had to change.
// While a scope is active on a thread, the archives read there check what they read:
// - an XML integer beyond its field's range is clamped to that range (never wrapped);
// - a real key (XML or binary) that is not finite reads as the key's default (vectors and
//   matrices are left to their readers, which refuse a transform that is not finite whole, and so
//   are keys whose default is itself not finite, a mark for "absent");
// and the readers of records with bounds of their own report their clamps the same way. Each
// correction goes to the scope's sink with the key, the value read and the value used. Without
// a scope nothing is checked (objects keep their low bits, as their records say).

#include <cstdint>
#include <string>
#include <string_view>

class vx_read_correction_sink
{
public:
    virtual ~vx_read_correction_sink() = default;
    // `value` as read (text), `used` as stored in its place.
    virtual void corrected(std::string_view key, std::string_view value, std::string_view used) = 0;
};

// The sink of the read running on this thread; null outside one.
inline vx_read_correction_sink*& current_read_correction_sink()
{
    static thread_local vx_read_correction_sink* sink = nullptr;
    return sink;
}

// Reads on this thread report to `sink` while the scope lasts (null: no checks).
class vx_read_corrections_scope
{
public:
    explicit vx_read_corrections_scope(vx_read_correction_sink* sink)
        : m_previous(current_read_correction_sink())
    {
        current_read_correction_sink() = sink;
    }
    ~vx_read_corrections_scope() { current_read_correction_sink() = m_previous; }
    vx_read_corrections_scope(const vx_read_corrections_scope&) = delete;
    vx_read_corrections_scope& operator=(const vx_read_corrections_scope&) = delete;

private:
    vx_read_correction_sink* m_previous;
};

// The number as the corrections print it.
[[nodiscard]] std::string read_correction_text(double value);
[[nodiscard]] std::string read_correction_text(float value);

// Reports a correction to the active sink, if any.
void report_read_correction(std::string_view key, std::string_view value, std::string_view used);

// Reading with a scope active: a value that is not finite becomes `default_value`, one below
// `low` or above `high` is clamped; each change is reported. Gives whether it changed.
bool check_read_real(std::string_view key, float& value, float default_value, float low, float high);
bool check_read_real(std::string_view key, double& value, double default_value, double low, double high);

// The value a reader keeps, scope or not: not finite gives `default_value`, outside low..high the
// nearest end; a change is reported while a scope is active.
[[nodiscard]] float read_bounded(std::string_view key, float value, float default_value, float low,
                                 float high);
[[nodiscard]] std::int32_t read_bounded(std::string_view key, std::int32_t value, std::int32_t low,
                                        std::int32_t high);
[[nodiscard]] std::uint32_t read_bounded(std::string_view key, std::uint32_t value, std::uint32_t low,
                                         std::uint32_t high);
