#include "vehicle/microcontroller/library/c_microprocessor_library.h"

#include "engine/core/folders.h"

void c_microprocessor_library::list_designs(vx_fair_mutex& file_lock)
{
    vx_ring_array<c_file_directory_entry> entries;
    list_user_directory(file_lock, vx_string(folder), entries, vx_string("xml"), false);
    designs.destroy();
    for (c_file_directory_entry& entry : entries)
        designs.push_back(std::move(entry.path));
}
