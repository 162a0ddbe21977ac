// The covered-surface test: facing surfaces of neighbouring components by shape, turned
// components and the outline test of partial faces.

#include "definitions/geometry/block_orientation.h"
#include "definitions/geometry/c_definition_surface.h"
#include "vehicle/bodies/component_surface_cover.h"
#include "vehicle/components/c_scene_vehicle_component_base.h"
#include "vehicle/components/component_factory.h"
#include "vehicle/components/testing/component_definition_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

namespace
{

// A one-voxel component with one surface of the shape on the face.
struct one_face
{
    one_face(std::int32_t face, std::int32_t shape, const vx_vec3i& voxel, const vx_mat3i& turn = vx_mat3i())
    {
        component_definition_builder builder(0);
        if (shape >= 0)
        {
            builder.surface(vx_vec3i(0, 0, 0), face, shape);
        }
        definition = builder.take();
        component = create_component_by_type(0);
        component->set_definition(&definition);
        component->voxel_position = voxel;
        component->orientation = turn;
    }

    [[nodiscard]] const c_definition_surface& surface() const { return *definition.surfaces.at(0); }

    c_component_definition definition;
    std::unique_ptr<c_scene_vehicle_component_base> component;
};

// Outlines by surface: a square of the given half size on the surface's face plane (+x at 0.125).
class square_outlines final : public surface_outline_source
{
public:
    void set(const c_definition_surface& surface, float half, float x)
    {
        vx_ring_array<vx_vec3>& points = outlines[&surface];
        for (const float y : {-half, half})
        {
            for (const float z : {-half, half})
            {
                points.emplace_back(x, y, z);
            }
        }
    }
    [[nodiscard]] const vx_ring_array<vx_vec3>* outline(const c_definition_surface& surface) const override
    {
        auto found = outlines.find(&surface);
        return found == outlines.end() ? nullptr : &found->second;
    }
    std::map<const c_definition_surface*, vx_ring_array<vx_vec3>> outlines;
};

TEST(ComponentSurfaceCover, ShapesOfFacingSurfaces)
{
    struct shape_case
    {
        std::int32_t s;
        std::int32_t t;
        bool covered;
    };
    const shape_case cases[] = {
        {1, 1, true},  {1, 4, true},  {5, 1, true},   {1, 2, false}, {0, 6, false}, {0, 2, true},
        {67, 9, true}, {6, 1, false}, {30, 1, false}, {3, 3, true},  {3, 1, true},  {3, 2, false},
        {2, 1, true},  {2, 3, false}, {9, 5, true},   {4, 0, false},
    };
    for (const shape_case& test : cases)
    {
        // A at the origin faces +x; B one voxel along faces -x.
        const one_face a(0, test.s, vx_vec3i(0, 0, 0));
        const one_face b(1, test.t, vx_vec3i(1, 0, 0));
        EXPECT_EQ(component_surface_is_covered(a.surface(), *a.component, *b.component), test.covered)
            << test.s << " against " << test.t;
    }
}

TEST(ComponentSurfaceCover, PlacementDecidesWhichSurfaceFaces)
{
    const one_face a(0, 1, vx_vec3i(0, 0, 0));
    // Two voxels away, or beside but facing the same way: not covered.
    const one_face far(1, 1, vx_vec3i(2, 0, 0));
    EXPECT_FALSE(component_surface_is_covered(a.surface(), *a.component, *far.component));
    const one_face same_way(0, 1, vx_vec3i(1, 0, 0));
    EXPECT_FALSE(component_surface_is_covered(a.surface(), *a.component, *same_way.component));
    // Its +y face turned a quarter about z faces -x.
    vx_mat3i quarter;
    const std::int32_t turn[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    std::copy(turn, turn + 9, quarter.m);
    const one_face turned(2, 1, vx_vec3i(1, 0, 0), quarter);
    EXPECT_TRUE(component_surface_is_covered(a.surface(), *a.component, *turned.component));
    // A neighbour without surfaces covers nothing.
    const one_face bare(0, -1, vx_vec3i(1, 0, 0));
    EXPECT_FALSE(component_surface_is_covered(a.surface(), *a.component, *bare.component));
}

TEST(ComponentSurfaceCover, PartialFacesMeetOnlyByOutline)
{
    const one_face a(0, 2, vx_vec3i(0, 0, 0));
    const one_face b(1, 9, vx_vec3i(1, 0, 0));
    EXPECT_FALSE(component_surface_is_covered(a.surface(), *a.component, *b.component));

    square_outlines outlines;
    // B's outline in its frame sits at -0.125, which is 0.125 in A's frame.
    outlines.set(a.surface(), 0.125f, 0.125f);
    outlines.set(b.surface(), 0.125f, -0.125f);
    EXPECT_TRUE(component_surface_is_covered(a.surface(), *a.component, *b.component, &outlines));

    square_outlines smaller;
    smaller.set(a.surface(), 0.125f, 0.125f);
    smaller.set(b.surface(), 0.0625f, -0.125f);
    EXPECT_FALSE(component_surface_is_covered(a.surface(), *a.component, *b.component, &smaller));
}

} // namespace

namespace
{

// Without an outline source the partial faces meet through their built meshes: of the four
// turns of a facing half face exactly one lies on A's triangle.
TEST(ComponentSurfaceCover, BuiltMeshesServeAsOutlines)
{
    one_face a(0, 2, vx_vec3i(0, 0, 0));
    a.definition.surfaces.at(0)->build_meshes(false);
    int covering = 0;
    for (std::int32_t rotation = 0; rotation < 4; ++rotation)
    {
        one_face b(1, 2, vx_vec3i(1, 0, 0));
        c_definition_surface& facing = *b.definition.surfaces.at(0);
        facing.rotation = rotation;
        voxel_orientation_to_matrix(1, rotation, facing.matrix);
        facing.build_meshes(false);
        covering += component_surface_is_covered(a.surface(), *a.component, *b.component) ? 1 : 0;
    }
    EXPECT_EQ(covering, 1);

    // A thin triangle (shape 16) shares only two of its corners: never covered.
    for (std::int32_t rotation = 0; rotation < 4; ++rotation)
    {
        one_face b(1, 16, vx_vec3i(1, 0, 0));
        c_definition_surface& facing = *b.definition.surfaces.at(0);
        facing.rotation = rotation;
        voxel_orientation_to_matrix(1, rotation, facing.matrix);
        facing.build_meshes(false);
        EXPECT_FALSE(component_surface_is_covered(a.surface(), *a.component, *b.component)) << rotation;
    }
}

} // namespace
