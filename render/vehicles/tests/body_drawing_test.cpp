// A body's component drawing into recorded draw arrays: which components animate, with which
// transforms and arguments, when the extra meshes come, and where the tread links fall as the lead
// wheel turns.

#include "definitions/c_component_definition.h"
#include "engine/core/math/vx_mat.h"
#include "engine/platform/gpu/c_resource_mesh.h"
#include "render/collector/mesh_batch_submission.h"
#include "render/vehicles/body_drawing.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/bodies/c_vehicle_tread_loop.h"
#include "vehicle/components/c_scene_vehicle_component_extended_base.h"
#include "vehicle/components/c_scene_vehicle_component_wheel_advanced.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

namespace
{

// The arguments of one `animate_parts` call, in the order in which the override passes them,
// because the record is filled by position.
struct animate_call
{
    vx_mat4d transform;
    vx_mat4d transform_prev;
    bool is_static = false;
    std::uint8_t value = 0;
    bool near = false;
    std::uint8_t byte_a = 0;
    std::uint8_t byte_b = 0;
    std::uint32_t colour = 0;
};

// A component that records what the drawing asks of it.
class recording_component final : public c_scene_vehicle_component_extended_base
{
public:
    recording_component(e_vehicle_component_type type, bool animated) : m_type(type), m_animated(animated) {}
    [[nodiscard]] e_vehicle_component_type get_type() const override { return m_type; }
    [[nodiscard]] bool has_animated_parts() const override { return m_animated; }
    void animate_parts(render_batch_arrays&, const vx_mat4d& transform, const vx_mat4d& transform_prev,
                       bool is_static, std::uint8_t value, bool near, std::uint8_t byte_a,
                       std::uint8_t byte_b, std::uint32_t colour) override
    {
        calls.push_back({transform, transform_prev, is_static, value, near, byte_a, byte_b, colour});
    }
    void render_extra(vx_ring_array<c_render_mesh_item>& list, const vx_mat4d& body_transform) override
    {
        // The address of the list is kept, not its content, so the test can tell which list was
        // handed over.
        extra_lists.push_back(&list);
        extra_transforms.push_back(body_transform);
    }

    std::vector<animate_call> calls;
    std::vector<const void*> extra_lists;
    std::vector<vx_mat4d> extra_transforms;

private:
    e_vehicle_component_type m_type;
    bool m_animated;
};

vx_mat4d moved(const vx_vec3d& at)
{
    vx_mat4d out;
    out.set_translation(at);
    return out;
}

// The tolerance is absolute and applies to each of the 16 elements, which allows for rounding in
// the matrix products.
bool near_equal(const vx_mat4d& a, const vx_mat4d& b)
{
    for (int i = 0; i < 16; ++i)
    {
        if (std::abs(a[i] - b[i]) > 1e-9)
            return false;
    }
    return true;
}

struct component_case
{
    const char* name;
    e_vehicle_component_type type;
    bool animated;
    bool near;
    bool drawn;
};

class BodyDrawComponents : public ::testing::TestWithParam<component_case>
{
};

TEST_P(BodyDrawComponents, AnimatesWhenItHasPartsAndIsNearEnough)
{
    const component_case& c = GetParam();
    // The component outlives the body, whose release walks its components.
    recording_component component(c.type, c.animated);
    c_scene_vehicle_body body(1);
    body.is_static = true;
    // At 0.25 m per voxel this is (1, -2, 0.5), the translation that the expected local transform
    // uses below.
    component.voxel_position = {4, -8, 2};
    // A quarter turn about z. Unlike the identity, it differs from its transpose, so a rotation
    // applied the wrong way round would show.
    const std::int32_t turn[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    std::copy(std::begin(turn), std::end(turn), component.orientation.m);
    body.dynamic_components.push_back(&component);
    vx_mat4d transform = moved({100, 5, -20});
    transform.set_rotation_y(0.5);
    // Differs from the current transform in place and in rotation, so swapping the two would fail
    // the checks below.
    const vx_mat4d transform_prev = moved({99, 5, -21});
    render_batch_arrays arrays;

    // The values 7, 11 and 13 are all different, so an argument passed on in the wrong place is
    // noticed.
    vehicle_body_draw_components(body, arrays, transform, transform_prev, 7, false, c.near, 11, 13,
                                 0x80402010u);
    ASSERT_EQ(component.calls.size(), c.drawn ? 1u : 0u);
    EXPECT_TRUE(component.extra_lists.empty()) << "no extra meshes without the flag";
    if (c.drawn)
    {
        vx_mat4d local;
        local.set_rotation(component.orientation.to_mat3());
        local.set_translation({1.0, -2.0, 0.5});
        const animate_call& call = component.calls.front();
        EXPECT_TRUE(near_equal(call.transform, vx_mat4d::product(transform, local)));
        EXPECT_TRUE(near_equal(call.transform_prev, vx_mat4d::product(transform_prev, local)));
        EXPECT_TRUE(call.is_static);
        EXPECT_EQ(call.value, 7);
        EXPECT_EQ(call.near, c.near);
        EXPECT_EQ(call.byte_a, 11);
        EXPECT_EQ(call.byte_b, 13);
        EXPECT_EQ(call.colour, 0x80402010u);
    }

    // The extra meshes come for every component, drawn or not, at the body transform.
    vehicle_body_draw_components(body, arrays, transform, transform_prev, 0, true, c.near, 0, 0, 0xFFFFFFFFu);
    // The count is 1 after two draws, since the first one had the flag off. It holds as well for
    // the cases whose component is not animated.
    ASSERT_EQ(component.extra_lists.size(), 1u);
    EXPECT_EQ(component.extra_lists.front(), &arrays.draw_items);
    EXPECT_TRUE(near_equal(component.extra_transforms.front(), transform));
}

// The far seat is animated, while the far light and the far receiver are not, so the distance
// matters for some types only. The lambda makes each case's name part of the test's name, where
// GoogleTest accepts no spaces and no duplicates.
INSTANTIATE_TEST_SUITE_P(
    Cases, BodyDrawComponents,
    ::testing::Values(component_case{"StillPartNear", e_vehicle_component_type::seat, false, true, false},
                      component_case{"MovingPartFar", e_vehicle_component_type::seat, true, false, true},
                      component_case{"LightFar", e_vehicle_component_type::light, true, false, false},
                      component_case{"LightNear", e_vehicle_component_type::light, true, true, true},
                      component_case{"ReceiverFar", e_vehicle_component_type::rx, true, false, false},
                      component_case{"InventoryNear", e_vehicle_component_type::inventory, true, true, true}),
    [](const ::testing::TestParamInfo<component_case>& info) { return info.param.name; });

// A square loop of four wheels 2 m apart in the x-y plane, turning about z, with a lead wheel whose
// definition holds a one-part link mesh of link length 0.5.
class BodyTrackLinks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mesh = vx_make_shared<c_resource_mesh>(vx_string("link"));
        mesh->parts.set_count(1);
        // The wheel points at this definition and does not copy it, so a test can change the link
        // length or the offset later and the next placement sees it.
        definition.wheel_wishbone_length = 0.5f;
        // The mesh the links are drawn with comes from this slot, as `link_positions` checks
        // through the geometry handle.
        definition.wheel_meshes.at(7) = mesh;
        wheel.definition = &definition;
        auto loop = vx_make_owned<c_vehicle_tread_loop>();
        loop->wheels.push_back(&wheel);
        const vx_vec3d corners[4] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
        const vx_vec3d outward[4] = {{0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}};
        for (int k = 0; k < 4; ++k)
        {
            loop->vertex_positions.push_back(corners[k]);
            loop->vertex_normals.push_back(outward[k]);
            loop->vertex_binormals.push_back({0, 0, 1});
            // Each corner turns the loop by a quarter, and the four together make a full turn. The
            // vertex lists get one entry per corner and have to stay equally long.
            loop->vertex_angles.push_back(static_cast<float>(std::numbers::pi / 2));
            loop->vertex_frames.push_back(vx_mat3{});
            // 2 m runs of 0.5 m links.
            loop->edge_link_counts.push_back(4.0f);
        }
        loop->axle = {0, 0, 1};
        // The four runs hold 16 links and the arcs hold 8 more, so 24 is the exact need and the
        // cap cuts nothing off.
        loop->link_count_plus_8 = 16 + 8;
        body.tread_loops.push_back(std::move(loop));
    }

    // Draws into fresh arrays and returns the place of each link. On the way it checks that each
    // item uses the link mesh and that its previous transform differs by the body's own movement.
    std::vector<vx_vec3d> link_positions(const vx_mat4d& transform, const vx_mat4d& transform_prev)
    {
        render_batch_arrays arrays;
        vehicle_body_draw_track_links(body, arrays, transform, transform_prev);
        std::vector<vx_vec3d> out;
        for (const c_render_mesh_item& item : arrays.draw_items)
        {
            EXPECT_EQ(item.geometry_handle, &mesh->parts.at(0).geometry);
            const vx_vec3d shift = item.transform_prev.translation() - item.transform.translation();
            const vx_vec3d expected = transform_prev.translation() - transform.translation();
            EXPECT_NEAR(shift.x, expected.x, 1e-9);
            EXPECT_NEAR(shift.y, expected.y, 1e-9);
            EXPECT_NEAR(shift.z, expected.z, 1e-9);
            out.push_back(item.transform.translation());
        }
        return out;
    }

    // The order is ignored, because after the wheel has turned by one spacing a link stands where
    // its neighbour stood and the lists differ only in which link comes first.
    static bool same_places(const std::vector<vx_vec3d>& a, const std::vector<vx_vec3d>& b)
    {
        if (a.size() != b.size())
            return false;
        for (const vx_vec3d& p : a)
        {
            bool found = false;
            for (const vx_vec3d& q : b)
                found |= std::abs(p.x - q.x) + std::abs(p.y - q.y) + std::abs(p.z - q.z) < 1e-4;
            if (!found)
                return false;
        }
        return true;
    }

    // The loop in the body points at the wheel and the wheel at the definition, so the body is
    // declared last and destroyed first.
    vx_shared_ptr<c_resource_mesh> mesh;
    c_component_definition definition;
    c_scene_vehicle_component_wheel_advanced wheel;
    c_scene_vehicle_body body{1};
};

TEST_F(BodyTrackLinks, LinksFollowTheLeadWheelByOneSpacingAnEighthTurn)
{
    const vx_mat4d at = moved({10, 0, 0});
    const std::vector<vx_vec3d> still = link_positions(at, moved({11, 0, 0}));
    // Four quarter-turn arcs of two links each and four runs of four: 24, all within the cap.
    EXPECT_EQ(still.size(), 24u);
    // The distance from the centre to a side of a regular octagon with sides of 0.5: 0.25 /
    // tan(22.5 degrees), about 0.604. Eight links wrap a full wheel, which is why a quarter arc
    // takes two.
    const double radius = 0.5 * 0.5 / std::tan(std::numbers::pi / 8.0);
    for (const vx_vec3d& p : still)
    {
        // Every link lies on the loop pushed out by the wrap radius: on a run, R outside the
        // square's side; on an arc, R from its corner.
        const double dx = std::max({10.0 - p.x, p.x - 12.0, 0.0});
        // Both distances are 0 within the square's extent on their axis. On a run one of them is 0
        // and the other is the radius; around a corner both count, and the hypotenuse gives the
        // distance from that corner.
        const double dy = std::max({-p.y, p.y - 2.0, 0.0});
        EXPECT_NEAR(std::hypot(dx, dy), radius, 1e-4) << p.x << " " << p.y;
        EXPECT_NEAR(p.z, 0.0, 1e-9);
    }

    // Eight links make one wheel turn, so an eighth of a turn advances the loop by exactly one
    // link and the set of places comes out the same.
    wheel.prev_rotation = static_cast<float>(2.0 * std::numbers::pi / 8.0);
    EXPECT_TRUE(same_places(link_positions(at, at), still))
        << "an eighth of a turn moves each link one spacing";
    // A quarter of one spacing, 0.125 m along a run, which leaves the links between their former
    // places.
    wheel.prev_rotation = static_cast<float>(2.0 * std::numbers::pi / 32.0);
    const std::vector<vx_vec3d> quarter = link_positions(at, at);
    EXPECT_FALSE(same_places(quarter, still));
    // Reversing the wheel and negating its angle cancel out, so the links have to land where the
    // forward wheel put them.
    wheel.spin_reversed = 1;
    wheel.prev_rotation = -wheel.prev_rotation;
    EXPECT_TRUE(same_places(link_positions(at, at), quarter)) << "a reversed wheel runs the other way";
}

TEST_F(BodyTrackLinks, BoundedAndFinite)
{
    const vx_mat4d at = moved({0, 0, 0});
    // The same loop would place 24 links. The field's value is the limit itself, with nothing
    // subtracted from it.
    body.tread_loops.at(0)->link_count_plus_8 = 10;
    EXPECT_EQ(link_positions(at, at).size(), 10u) << "a loop stops at its cap";
    body.tread_loops.at(0)->link_count_plus_8 = 24;
    // The cap is back at 24, so the empty result comes from the angle and not from the limit. Each
    // bad value below is likewise tried after the previous one has been put right.
    wheel.prev_rotation = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(link_positions(at, at).empty());
    wheel.prev_rotation = 0.0f;
    definition.wheel_wishbone_length = std::numeric_limits<float>::infinity();
    EXPECT_TRUE(link_positions(at, at).empty());
    // A link without length would never fill a run, so the loop has to come out empty and not run
    // on to its cap.
    definition.wheel_wishbone_length = 0.0f;
    EXPECT_TRUE(link_positions(at, at).empty());
    definition.wheel_wishbone_length = 0.5f;
    // Leaves three angles for four corners, while the other lists keep their length.
    body.tread_loops.at(0)->vertex_angles.pop_back();
    EXPECT_TRUE(link_positions(at, at).empty()) << "a loop with unequal lists places nothing";
}

TEST_F(BodyTrackLinks, TheAxisOffsetMovesEveryLinkAlongTheAxle)
{
    const vx_mat4d at = moved({0, 0, 0});
    const std::vector<vx_vec3d> plain = link_positions(at, at);
    // Changed between the two draws while the wheel stands still, so the links come out in the
    // same order and can be compared index by index.
    definition.wheel_wishbone_offset = 0.75f;
    const std::vector<vx_vec3d> offset = link_positions(at, at);
    ASSERT_EQ(plain.size(), offset.size());
    // The axle points along +z, so an offset of 0.75 shows up as the same amount in z for each
    // link.
    for (std::size_t i = 0; i < plain.size(); ++i)
        EXPECT_NEAR(offset[i].z - plain[i].z, 0.75, 1e-6);
}

} // namespace
