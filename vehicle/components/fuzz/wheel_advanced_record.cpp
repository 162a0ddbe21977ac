// Fuzz target: the advanced wheel's record. The first byte picks the form (bit 0: binary) and the
// definition's revision (bit 1); the rest is the record. Whatever is read, the tread is one of
// the table's three, every setting is finite and within its clamps, the wheel's radius stays
// positive, and what is written back reads to the same values.

#include "cmake/fuzz_require.h"
#include "vehicle/components/c_scene_vehicle_component_wheel_advanced.h"
#include "vehicle/components/testing/component_definition_builder.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{

// False means the bytes could not be loaded and the wheel was left untouched; true does not
// promise that each field was present in the record.
bool read_record(e_archive_mode mode, const vx_array<std::uint8_t>& input,
                 c_scene_vehicle_component_wheel_advanced& wheel)
{
    vx_archive archive(mode, false);
    if (!archive.load_input(input))
        return false;
    // The child name and the flags 1 | 4 must match those of the writer below, or the second read
    // would look for a different record.
    archive.serialise_child(archive.root(), "c",
                            [&](vx_xml_node* element) { wheel.serialise(1u | 4u, archive, element); });
    return true;
}

void check_settings(const c_scene_vehicle_component_wheel_advanced& wheel, bool revision_1)
{
    const auto tire = static_cast<std::int32_t>(wheel.tire_type);
    fuzz_require(tire >= 0 && tire <= 2);
    for (const float value :
         {wheel.grip_factor, wheel.stiffness_factor, wheel.damping_factor, wheel.tyre_pressure})
    {
        fuzz_require(std::isfinite(value) && value >= 0.0f);
        // Only revision 1 has the upper bound: a grip of 1.5 passes for revision 0 and fails for
        // revision 1.
        fuzz_require(!revision_1 || value <= 1.0f);
    }
    fuzz_require(wheel.wheel_size >= 0.0f && wheel.wheel_size <= 8.0f);
    fuzz_require(wheel.effective_radius() >= c_scene_vehicle_component_wheel_advanced::smallest_radius);
    fuzz_require(std::isfinite(wheel.rotation_speed) && std::isfinite(wheel.prev_rotation));
    fuzz_require(wheel.steering_rotation >= -1.0f && wheel.steering_rotation <= 1.0f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    // Only the two low bits count: 3 picks binary with revision 1, 2 picks XML with revision 1,
    // and 4 acts like 0.
    const e_archive_mode mode = (data[0] & 1u) != 0 ? e_archive_mode::binary : e_archive_mode::xml;
    const bool revision_1 = (data[0] & 2u) != 0;
    component_definition_builder builder(41, 1);
    // Both wheels are given this object's address, so it is declared before them and destroyed
    // after them.
    c_component_definition definition = builder.take();
    definition.revision = revision_1 ? 1u : 0u;
    definition.wheel_radius = 0.5f;
    c_scene_vehicle_component_wheel_advanced wheel;
    wheel.set_definition(&definition);
    wheel.bind_ports();
    wheel.register_ports();
    vx_array<std::uint8_t> input;
    input.set_count(static_cast<std::uint32_t>(size - 1));
    if (size > 1)
        std::memcpy(input.data(), data + 1, size - 1);
    // Refusing arbitrary bytes is a normal end of the run; refusing the wheel's own output further
    // down is a failure.
    if (!read_record(mode, input, wheel))
        return 0;
    check_settings(wheel, revision_1);

    vx_archive writer(mode, true);
    writer.serialise_child(
        writer.root(), "c", [&](vx_xml_node* element) { wheel.serialise(1u | 4u, writer, element); }, false);
    vx_array<std::uint8_t> written;
    fuzz_require(writer.copy_output(written));
    // A fresh wheel, so nothing left over from the first read can make the comparison pass.
    c_scene_vehicle_component_wheel_advanced again;
    again.set_definition(&definition);
    again.bind_ports();
    again.register_ports();
    fuzz_require(read_record(mode, written, again));
    check_settings(again, revision_1);
    // Exact equality works because check_settings has already ruled out NaN, which never equals
    // itself. In XML mode the number text must therefore parse back to the identical float.
    fuzz_require(again.tire_type == wheel.tire_type && again.wheel_size == wheel.wheel_size &&
                 again.tyre_pressure == wheel.tyre_pressure && again.grip_factor == wheel.grip_factor &&
                 again.rotation_speed == wheel.rotation_speed);
    return 0;
}
