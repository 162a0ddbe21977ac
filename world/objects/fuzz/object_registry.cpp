// Fuzz target: the object registry's stored form, XML and binary (the "dynamics" part of a save). Whatever
// the bytes, the read ends cleanly with records sorted by unique ids, a counter no lower than the largest id
// and, in binary, no more records than bytes; what was read writes a form that reads back whole and writes
// the same bytes again.

#include "world/objects/c_object_registry.h"

#include "cmake/fuzz_require.h"

#include <cstdint>
#include <cstring>
#include <span>

namespace
{

// The registry's form of the registry, written; false when it could not be.
bool write_form(c_object_registry& registry, e_archive_mode mode, vx_array<std::uint8_t>& out)
{
    vx_archive archive(mode, true, e_binary_format::snapshot);
    archive.serialise_child(archive.root(), "dynamics",
                            [&](vx_xml_node* node) { registry.serialise(archive, node); });
    return archive.copy_output(out);
}

void check_invariants(const c_object_registry& registry)
{
    const auto& by_id = registry.records_by_id();
    fuzz_require(by_id.size() == registry.records().size());
    for (std::uint32_t i = 1; i < by_id.size(); ++i)
        fuzz_require(by_id.at(i - 1)->id < by_id.at(i)->id);
    if (by_id.size() > 0)
        fuzz_require(registry.object_counter() >= by_id.at(by_id.size() - 1)->id);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    for (const e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        vx_archive reading(mode, false, e_binary_format::snapshot);
        if (!reading.load_input(std::span<const std::uint8_t>(data, size)))
            continue;
        c_object_registry registry;
        reading.serialise_child(reading.root(), "dynamics",
                                [&](vx_xml_node* node) { registry.serialise(reading, node); });
        check_invariants(registry);
        if (mode == e_archive_mode::binary)
            fuzz_require(registry.records().size() <= size);

        vx_array<std::uint8_t> first;
        if (!write_form(registry, mode, first))
            continue;
        vx_archive again(mode, false, e_binary_format::snapshot);
        fuzz_require(again.load_input(first));
        c_object_registry copy;
        again.serialise_child(again.root(), "dynamics",
                              [&](vx_xml_node* node) { copy.serialise(again, node); });
        fuzz_require(!again.overrun());
        check_invariants(copy);
        vx_array<std::uint8_t> second;
        fuzz_require(write_form(copy, mode, second));
        fuzz_require(first.size() == second.size() &&
                     (first.size() == 0 || std::memcmp(first.data(), second.data(), first.size()) == 0));
    }
    return 0;
}
