#pragma once
// The shape geometry set: every surface shape at the identity transform as GPU geometry, made
// once when the renderer loads its assets. The server never builds it.

#include "engine/platform/gpu/c_resource_object.h"

#include <array>
#include <cstdint>

class c_resource_manager_deferred;

// Three lists of 67 handles by shape code: plain, outlined, plain double-sided.
inline constexpr std::size_t surface_shape_geometry_count = 201;

// Builds one shape variant (transfer type 0) and queues it into `handle`; code 0 leaves the
// handle empty.
void surface_shape_geometry_create(c_resource_handle& handle, c_resource_manager_deferred& manager,
                                   std::uint32_t shape, bool outlined, bool double_sided);
void surface_shape_geometries_create(std::array<c_resource_handle, surface_shape_geometry_count>& handles,
                                     c_resource_manager_deferred& manager);
