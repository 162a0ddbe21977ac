#pragma once
// The folder of component definition files, shared by the text table and the definition
// library: which files count as definitions and in which order they are taken.

#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"

// Where the definition files live, relative to the working folder.
inline constexpr const char* definition_folder_path = "rom/data/definitions/";

// The base names (without folder and ".xml") of the files of the folder whose names end in
// ".xml" with at least one character before it, sorted by their bytes. "x.txt", "x.xml.bak",
// ".xml" and sub-folders are left out. A missing folder gives an empty list.
[[nodiscard]] vx_ring_array<vx_string>
definition_file_names(vx_fair_mutex& file_lock, const vx_string& folder = definition_folder_path);
