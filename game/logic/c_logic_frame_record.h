#pragma once
// c_logic_frame_record: what one logic tick hands the game view. The logic builds it at the end of
// a tick on a process that draws, leaves it as its pending frame under its frame lock and never
// touches it again; the render takes it whole under the same lock and reads it without the lock.
//
// The draw lists themselves are the renderer's: the record owns them through
// c_logic_frame_draw_lists, which the drawing side derives from, so this layer never sees them.

#include "engine/core/math/geometry.h"
#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_string.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

class vx_resource_manager;

// The camera block: where the logic anchors the view and in which mode.
struct logic_camera_block
{
    static constexpr float default_field_of_view = 1.22173f;

    vx_mat4d anchor;
    vx_mat4d previous_anchor;
    float zoom_fov = default_field_of_view;
    float max_distance = std::numeric_limits<float>::max();
    bool limited = false;
    bool seated = false;
    bool third_person = false;
    bool leashed_free_camera = false;
    bool free_camera = false;
    bool orbit = false;
    bool zoomed = false;
    float yaw_min = 0.0f;
    float yaw_max = 0.0f;
    float pitch_min = 0.0f;
    float pitch_max = 1.0f;
};

// A peer's name plate: where it floats and what it says.
struct frame_name_plate
{
    std::uint16_t peer_id = 0;
    vx_vec3d position{};
    vx_string name;
};

// The photo-mode panel's values for the frame pipeline.
struct frame_photo_values
{
    std::int32_t first_selector = 0;
    float fixed = 1.0f;
    bool second_selector_on = false;
    std::int32_t third_selector = 0;
    std::array<float, 4> sliders{};
};

// An in-world screen of the frame (none are filled yet).
struct frame_in_world_screen
{
    std::int32_t target = -1;
    float static_noise_level = 1.0f;
    bool noise = false;
    float noise_value = 0.0f;
};

// The draw lists of a frame, owned by the record; the renderer's side derives the real one.
class c_logic_frame_draw_lists
{
public:
    virtual ~c_logic_frame_draw_lists() = default;
};

class c_logic_frame_record;

// A second view drawn into a target beside the main one.
struct frame_nested_view
{
    vx_aabbd bounds;
    vx_mat4d transform;
    float field_of_view = logic_camera_block::default_field_of_view;
    float aspect_ratio = 1.0f;
    bool enabled = false;
    std::unique_ptr<c_logic_frame_record> record;
};

class c_logic_frame_record
{
public:
    c_logic_frame_record();
    ~c_logic_frame_record();
    c_logic_frame_record(const c_logic_frame_record&) = delete;
    c_logic_frame_record& operator=(const c_logic_frame_record&) = delete;

    // GL thread: runs every deferred event of the record, oldest first, and deletes them (the
    // queue's own after the tick's).
    void execute_events(vx_resource_manager& manager);
    // Drops the record's events, carrying out their destroys (a record nobody draws).
    void discard_events(vx_resource_manager& manager);
    // Moves this record's events to the back of the other's lists, so none is run twice or lost.
    void move_events_to(c_logic_frame_record& other);
    [[nodiscard]] std::uint32_t queued_event_count() const;

    std::uint64_t tick_start_ns = 0;
    std::uint64_t tick_duration_ns = 0;
    float reference_height_previous = 0.0f;
    float reference_height = 0.0f;
    bool paused = false;
    bool below_reference = false;
    float interpolation = 0.0f;
    logic_camera_block camera;
    // The render-resource events the tick created.
    c_resource_manager_deferred deferred_events;
    std::uint64_t frame_counter = 0;
    std::vector<frame_in_world_screen> screens;
    std::vector<frame_name_plate> name_plates;
    frame_photo_values photo;
    bool map_open = false;
    std::unique_ptr<frame_nested_view> nested_view;
    // The draw lists' own manager and the lists (null where nothing is drawn).
    c_resource_manager_deferred queue_resources;
    std::unique_ptr<c_logic_frame_draw_lists> draw_lists;
};
