/*
 * Lets the local player dress their character by editing in place the look that the world hands
 * out, then having the affected mesh groups built again and the panel refreshed. Binding comes
 * first: on_enter or a later update_frame binds the character, and until then edited() gives null
 * and edits do nothing. The tick drains the panel's actions into handle_ui_action, which sorts
 * them by number range, while the frame places the character and the camera. The entry look, one
 * look per gender and the picker's starting colour are kept aside so that Exit, a gender switch
 * and a cancel can bring them back.
 */
#include "game/states/running/c_game_state_character_editor.h"

#include "engine/core/math/vx_vec.h"
#include "game/states/running/pad_navigation.h"
#include "net/messages/client_to_server_requests.h"
#include "settings/c_application_data.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace
{

constexpr std::uint32_t action_exit = 1;
constexpr std::uint32_t action_complete = 2;
constexpr std::uint32_t action_reset = 3;
constexpr std::uint32_t action_randomise = 4;
constexpr std::uint32_t action_picker_cancel = 5;
constexpr std::uint32_t action_tab = 6;
constexpr std::uint32_t action_emote = 7;
constexpr std::uint32_t action_gender = 8;
// Actions 9 to 19 are the keys of mesh_control_of; both must change together.
constexpr std::uint32_t first_mesh_action = 9;
constexpr std::uint32_t last_mesh_action = 19;
// A picker mode doubles as the action that confirms the picker: action 23 means that the colour of
// mode 23 was accepted.
constexpr std::uint32_t first_picker_mode = 20;
constexpr std::uint32_t last_picker_mode = 28;
constexpr std::uint32_t first_colour_button = 29;
constexpr std::uint32_t last_colour_button = 37;
constexpr std::int32_t hair_tab = 1;
constexpr std::uint32_t skin_picker_options = 1;
// The complement of the skin option: every bit but bit 0.
constexpr std::uint32_t other_picker_options = ~1u;

// A colour written as one little-endian number, 0xAABBGGRR.
constexpr vx_color colour_of(std::uint32_t abgr)
{
    // Each cast keeps the low eight bits, so red comes from the lowest byte: 0xff1a3574 gives r
    // 0x74, g 0x35, b 0x1a, a 0xff.
    return vx_color{static_cast<std::uint8_t>(abgr), static_cast<std::uint8_t>(abgr >> 8),
                    static_cast<std::uint8_t>(abgr >> 16), static_cast<std::uint8_t>(abgr >> 24)};
}

bool same_colour(const vx_color& a, const vx_color& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// What a mesh or style control sets: the look's value, the size of its list, the meshes built
// again and the zoom target it asks (negative: none).
struct mesh_control
{
    // Exactly one of mesh and style is set. choose_mesh tests mesh and otherwise goes through
    // style without a test, so a control with neither would break it.
    std::int32_t c_character_visual_data::*mesh = nullptr;
    std::uint32_t c_character_visual_data::*style = nullptr;
    std::int32_t list_size = 0;
    std::uint32_t meshes = 0;
    float zoom = -1.0f;
    bool derives_colours = false;
};

// By action, 9 to 19. Both genders offer every entry of the mesh tables.
mesh_control mesh_control_of(std::uint32_t action)
{
    using v = c_character_visual_data;
    constexpr std::uint32_t body_and_clothing = character_editor_mesh_body | character_editor_mesh_clothing;
    // The default takes 19 and also any number outside the range, so the caller checks the range
    // first.
    switch (action)
    {
    case 9:
        // A new hair mesh also rebuilds eyebrows, moustache and beard, while those three controls
        // rebuild just their own group.
        return {&v::hair_mesh, nullptr, character_hair_mesh_count, character_editor_mesh_all_hair};
    case 10:
        return {&v::upper_mesh, nullptr, character_eyebrows_mesh_count, character_editor_mesh_eyebrows};
    case 11:
        return {&v::mid_mesh, nullptr, character_moustache_mesh_count, character_editor_mesh_moustache};
    case 12:
        return {&v::lower_mesh, nullptr, character_beard_mesh_count, character_editor_mesh_beard};
    case 13:
        // The style limits are themselves valid values, hence the + 1 to get a list size. The last
        // field makes choose_mesh derive the part colours again.
        return {nullptr, &v::chest_style, character_chest_style_max + 1, body_and_clothing, -1.0f, true};
    case 14:
        return {nullptr, &v::leg_style, character_leg_style_max + 1, body_and_clothing, -1.0f, true};
    case 15:
        return {nullptr, &v::feet_style, character_feet_style_max + 1, body_and_clothing, -1.0f, true};
    case 16:
        return {&v::hat_mesh, nullptr, character_hat_mesh_count, character_editor_mesh_hat, 1.0f};
    case 17:
        // Clothing asks for zoom 0, the full body; hat, glasses and mask ask for 1, the head.
        return {&v::clothing_mesh, nullptr, character_clothing_mesh_count, character_editor_mesh_clothing,
                0.0f};
    case 18:
        return {&v::glasses_mesh, nullptr, character_glasses_mesh_count, character_editor_mesh_glasses, 1.0f};
    default:
        return {&v::mask_mesh, nullptr, character_mask_mesh_count, character_editor_mesh_mask, 1.0f};
    }
}

// The colour of a picker mode (20 to 28) in the look.
vx_color& colour_of_mode(c_character_visual_data& look, std::uint32_t mode)
{
    // A reference into the look is returned, so apply_colour can write through it. The default
    // takes 28 and anything unlisted.
    switch (mode)
    {
    case 20:
        return look.color_skin;
    case 21:
        return look.color_mesh_hair;
    case 22:
        return look.color_shirt;
    case 23:
        return look.color_trousers;
    case 24:
        return look.color_shoes;
    case 25:
        return look.color_mesh_hat;
    case 26:
        return look.color_mesh_clothing;
    case 27:
        return look.color_glasses;
    default:
        return look.color_mesh_mask;
    }
}

// The picker mode a colour button (29 to 37) opens.
std::uint32_t picker_mode_of_button(std::uint32_t button)
{
    // The buttons do not follow the mode order: button 34 has index 5 and opens mode 26, button 35
    // has index 6 and opens mode 25. The index is not checked here, so the button must lie within
    // 29 to 37.
    constexpr std::array<std::uint32_t, 9> modes{20, 21, 22, 23, 24, 26, 25, 27, 28};
    return modes[button - first_colour_button];
}

// A random entry of a list of `size`; an empty list keeps `value`.
template <typename T>
void pick(T& value, std::int32_t size)
{
    // A size of 5 gives 0 to 4. The test also prevents a remainder by zero.
    if (size > 0)
        value = static_cast<T>(std::rand() % size);
}

void pick_colour(vx_color& colour, const vx_ring_array<vx_color>& palette)
{
    // An empty palette leaves the colour as it was and avoids a remainder by zero.
    if (!palette.empty())
        colour = palette.at(static_cast<std::uint32_t>(std::rand()) % palette.size());
}

// Seasonal items the current events do not offer are taken off a stored look.
void clear_out_of_season(c_character_visual_data& look, std::uint32_t seasonal_flags)
{
    // Both ends of the range are included, and a value outside it is left alone.
    const auto clear_range = [](std::int32_t& value, std::int32_t first, std::int32_t last)
    {
        if (value >= first && value <= last)
            value = 0;
    };
    // The two bits are judged separately: with flags 2, hat 28 becomes 0 while hat 32 stays.
    if ((seasonal_flags & 1u) == 0)
    {
        clear_range(look.hat_mesh, 27, 30);
        clear_range(look.clothing_mesh, 17, 20);
    }
    if ((seasonal_flags & 2u) == 0)
    {
        clear_range(look.hat_mesh, 31, 34);
        clear_range(look.clothing_mesh, 21, 22);
    }
}

} // namespace

c_game_state_character_editor::c_game_state_character_editor(c_resource_manager_deferred* resource_manager,
                                                             vx_render_context* render_context,
                                                             c_character_editor_state_parts parts)
    : c_game_state(resource_manager, render_context), m_presentation(std::move(parts.presentation)),
      m_world(std::move(parts.world)), m_dedicated_server(parts.dedicated_server),
      m_seasonal_flags(parts.seasonal_flags), m_requests(parts.requests)
{
    // Later code uses m_presentation without a null test, so the base form stands in when none was
    // given.
    if (!m_presentation)
        m_presentation = std::make_unique<c_character_editor_presentation>();
    // switch_gender draws on these two looks, so the first switch to the other gender shows its
    // defaults.
    m_female_look.is_male = false;
    m_female_look.set_defaults();
    m_male_look.is_male = true;
    m_male_look.set_defaults();
}

c_game_state_character_editor::~c_game_state_character_editor()
{
    // release() may already have run by now, so the presentation has to accept being released
    // twice.
    m_presentation->release();
}

void c_game_state_character_editor::build(vx_platform* platform, vx_render_context* render_context,
                                          c_application_data* app_data, c_scene* world, logic_to_game_queue&)
{
    m_scene = world;
    m_application = app_data;
    // A world handed to the constructor takes precedence. With neither, m_world stays null and
    // edited() answers null.
    if (!m_world && world != nullptr)
        m_world = std::make_unique<c_character_editor_scene_world>(*world);
    m_zoom = c_math_blend_value<float>(0.0f, 20.0f, e_blend_mode_in_out, e_blend_kind_power);
    m_turntable_yaw = 0.0f;
    m_turntable_drag = 0;
    const float sensitivity = app_data != nullptr ? app_data->preferences.mouse_sensitivity : 0.1f;
    // The added 0.2 keeps the turntable moving at sensitivity 0. The fallback of 0.1 gives (0.1 +
    // 0.2) * 8 = 2.4 units of yaw per unit of mouse movement.
    m_turn_speed = (sensitivity + 0.2f) * 8.0f;
    m_presentation->build(platform, render_context, app_data, world);
}

void c_game_state_character_editor::release(vx_platform*, c_application_data*)
{
    m_presentation->release();
}

c_character_visual_data* c_game_state_character_editor::edited()
{
    // The bound flag is tested too, so a character the world already has cannot be edited before
    // bind_character has prepared its look.
    return m_bound && m_world ? m_world->local_character_look() : nullptr;
}

c_character_visual_data* c_game_state_character_editor::bind_character(c_application_data* app_data)
{
    // Once bound, the preparation below is not repeated until on_leave clears the flag, so the
    // entry look stays the one from the start of the visit.
    if (m_bound)
        return edited();
    c_character_visual_data* look = m_world ? m_world->local_character_look() : nullptr;
    if (look == nullptr)
        return nullptr;
    // A look not yet generated starts from the saved preferences, whose numbers may lie outside
    // the current tables and are therefore cleaned before meshes are built from them.
    if (!look->is_generated && app_data != nullptr)
    {
        *look = app_data->preferences.character_look;
        look->clear_values_outside_tables();
    }
    // Cleared before the rebuild and before the entry look is copied, so Exit does not bring it
    // back.
    look->special_outfit_mesh = 0;
    // Must be set before reload(), which goes through edited() and would do nothing while unbound.
    m_bound = true;
    reload(character_editor_mesh_body | character_editor_mesh_outfit);
    // Copied after the steps above, so Exit returns to the prepared look and not to the record as
    // it was found.
    m_entry_look = *look;
    m_presentation->show_look(*look);
    m_world->set_editor_pose(true);
    return look;
}

// The out-of-season items are removed from the preferences before binding, because bind_character
// may copy that look into the character. Binding may fail here when there is no character yet;
// update_frame then tries again.
void c_game_state_character_editor::on_enter(vx_platform*, c_application_data* app_data, game_state_switch&)
{
    m_turntable_yaw = -std::numbers::pi_v<float>;
    m_turntable_drag = 0;
    m_presentation->set_shown(true);
    if (app_data != nullptr)
        clear_out_of_season(app_data->preferences.character_look, m_seasonal_flags);
    (void)bind_character(app_data);
    if (m_world)
        m_world->hold_environment_audio();
}

void c_game_state_character_editor::on_leave(vx_platform*, c_application_data*, game_state_switch&)
{
    // The pose is switched off while still bound, since edited() gives null once the flag is
    // cleared.
    if (edited() != nullptr)
        m_world->set_editor_pose(false);
    m_bound = false;
    m_presentation->close_picker();
    m_presentation->set_shown(false);
}

void c_game_state_character_editor::update_frame(vx_platform*, c_application_data* app_data,
                                                 game_state_switch&)
{
    // Binding is tried on each frame, so a character that appears after on_enter is still picked
    // up.
    c_character_visual_data* look = bind_character(app_data);
    if (look == nullptr)
        return;
    const character_editor_pivot pivot = m_world->place_on_turntable(m_turntable_yaw);
    // Half of the enlarged capsule: height 1.5 and radius 0.3 give (1.8 + 0.3) * 0.5 = 1.05 above
    // the position, measured along the up axis.
    const float h = (pivot.capsule_height * 1.2f + pivot.capsule_radius) * 0.5f;
    const float z = m_zoom.get();
    // Zoom 0 gives the body offset and 1 the head offset; 0.5 gives (-0.5, -0.35, -1.9). The
    // offset is not turned by the yaw, so the character rotates in front of a camera that keeps
    // its direction.
    const vx_vec3 offset = body_offset + (head_offset - body_offset) * z;
    const vx_vec3d above = pivot.position + vx_vec3d_from_vec3(pivot.up * h);
    m_camera_target = above;
    m_camera_position = above + vx_vec3d_from_vec3(offset);
    // The picker's colour is shown while it is open.
    const std::uint32_t mode = m_presentation->picker_mode();
    // A mode outside 20 to 28 counts as no open picker.
    if (mode >= first_picker_mode && mode <= last_picker_mode)
    {
        const vx_color picked = m_presentation->picker_colour();
        // apply_colour rebuilds meshes, so it is called just when the colour differs; otherwise an
        // open picker would rebuild them on every frame.
        if (!same_colour(picked, colour_of_mode(*look, mode)))
            apply_colour(mode, picked);
    }
}

void c_game_state_character_editor::update_tick(vx_platform* platform, c_application_data* app_data,
                                                game_state_switch& state_switch,
                                                game_to_logic_queue& game_events, logic_to_game_queue&)
{
    m_zoom.update();
    // The edited() test also covers m_world, which may be null.
    if (!m_dedicated_server && edited() != nullptr)
        m_world->simulate_character();
    m_presentation->update();
    // Actions are taken after the presentation's update and drained before collect(), so the
    // collected view comes after their changes to the look.
    m_presentation->take_actions(ui_actions);
    drain_ui_actions(platform, app_data, state_switch, game_events, ui_actions);
    // The view is collected here, between ticks on their thread, never by the render.
    m_presentation->collect(m_camera_position, m_camera_target);
}

void c_game_state_character_editor::render(vx_render_context* render_context, vx_render_pipeline&,
                                           const vx_view_size& view, game_to_logic_queue&)
{
    // The camera is the one last worked out by update_frame; nothing is changed here.
    m_presentation->render(render_context, view, m_camera_position, m_camera_target);
}

void c_game_state_character_editor::on_gamepad_axes(game_state_switch&, game_to_logic_queue&,
                                                    const vx_gamepad_state& pad)
{
    const input_action_table& table = input_action_table_get();
    (void)m_presentation->on_pad_stick(pad_axis_value(table[action_axis_ui_navigate_x], pad),
                                       pad_axis_value(table[action_axis_ui_navigate_y], pad));
}

void c_game_state_character_editor::on_action(game_state_switch&, game_to_logic_queue&,
                                              const vx_gamepad_state& pad, std::int32_t button,
                                              std::int32_t action)
{
    (void)m_presentation->on_pad_key(pad_navigation_flags(pad, button), button, action);
}

bool c_game_state_character_editor::on_char(game_state_switch&, game_to_logic_queue&, std::uint32_t character)
{
    return m_presentation->on_char(character);
}

bool c_game_state_character_editor::on_key(game_state_switch&, game_to_logic_queue&, std::int32_t key,
                                           std::int32_t action)
{
    // The presentation gets the key first, so a key it uses does not also load a preset.
    if (m_presentation->on_key(key, action))
        return true;
    return load_preset(key);
}

void c_game_state_character_editor::on_mouse_move(game_state_switch&, game_to_logic_queue&, float dx,
                                                  float dy, float wheel)
{
    if (m_presentation->on_mouse_move(dx, dy, wheel))
        return;
    // A drag movement of 0.1 at a turn speed of 2.4 changes the yaw by 0.24. The yaw is not
    // wrapped.
    if (m_turntable_drag != 0)
        m_turntable_yaw -= dx * m_turn_speed;
    // The step starts from the blended value of the moment, not from the last target: at 0.5 one
    // wheel unit gives 1.1, clamped to 1. Over the panel the wheel leaves the zoom alone.
    if (wheel != 0.0f && !m_presentation->pointer_over_panel())
        set_zoom_target(std::clamp(m_zoom.get() + 0.6f * wheel, 0.0f, 1.0f));
}

void c_game_state_character_editor::on_mouse_button(game_state_switch&, game_to_logic_queue&,
                                                    std::int32_t button, std::int32_t action)
{
    if (m_presentation->on_mouse_button(button, action) || button != 1)
        return;
    // Button 1 is non-zero, so the stored button also serves as the dragging flag that
    // on_mouse_move tests.
    m_turntable_drag = action == 1 ? button : 0;
}

void c_game_state_character_editor::set_zoom_target(float target)
{
    m_zoom.set_target(target);
}

void c_game_state_character_editor::reload(std::uint32_t meshes)
{
    // Passing through edited() keeps this harmless when the character has gone or there is no
    // world.
    if (edited() != nullptr)
        m_world->reload_meshes(meshes);
}

void c_game_state_character_editor::handle_ui_action(vx_platform*, c_application_data* app_data,
                                                     game_state_switch&, game_to_logic_queue&,
                                                     std::uint32_t action)
{
    // This test is what lets choose_mesh, open_picker, leave, randomise and switch_gender
    // dereference edited() without one of their own. A new caller of those methods must make the
    // same test.
    c_character_visual_data* look = edited();
    if (look == nullptr)
        return;
    if (action >= first_mesh_action && action <= last_mesh_action)
        choose_mesh(action);
    else if (action >= first_picker_mode && action <= last_picker_mode)
    {
        // The colour is read after closing, so the presentation has to keep it past
        // close_picker().
        m_presentation->close_picker();
        apply_colour(action, m_presentation->picker_colour());
    }
    else if (action >= first_colour_button && action <= last_colour_button)
        open_picker(action);
    else if (action == action_exit || action == action_complete)
        leave(action == action_exit, app_data);
    else if (action == action_reset)
    {
        // The entry look is untouched, so Exit after a reset still restores what the player came
        // in with.
        look->set_defaults();
        reload(character_editor_mesh_body | character_editor_mesh_outfit);
        m_presentation->show_look(*look);
    }
    else if (action == action_randomise)
        randomise();
    else if (action == action_picker_cancel)
    {
        // The mode is read before closing, as it tells which colour to put back. The frame has
        // already applied the picker's colours to the look, so a cancel has to write the starting
        // colour again.
        const std::uint32_t mode = m_presentation->picker_mode();
        m_presentation->close_picker();
        if (mode >= first_picker_mode && mode <= last_picker_mode)
            apply_colour(mode, m_picker_start);
    }
    else if (action == action_tab)
    {
        const std::int32_t tab = m_presentation->chosen_value(action_tab, 0);
        m_presentation->highlight_tab(tab);
        // The hair tab moves the camera to the head; the others return to the full body.
        set_zoom_target(tab == hair_tab ? 1.0f : 0.0f);
    }
    else if (action == action_emote)
        request_emote();
    else if (action == action_gender)
        switch_gender();
}

void c_game_state_character_editor::choose_mesh(std::uint32_t action)
{
    c_character_visual_data& look = *edited();
    const mesh_control control = mesh_control_of(action);
    // The zoom moves even when the chosen value is refused below. A negative target leaves it
    // where it is.
    if (control.zoom >= 0.0f)
        set_zoom_target(control.zoom);
    const std::int32_t current =
        control.mesh != nullptr ? look.*control.mesh : static_cast<std::int32_t>(look.*control.style);
    const std::int32_t chosen = m_presentation->chosen_value(action, current);
    // A value past the list of the character's gender keeps the old one.
    if (chosen < 0 || chosen >= control.list_size)
        return;
    if (control.mesh != nullptr)
        look.*control.mesh = chosen;
    else
        look.*control.style = static_cast<std::uint32_t>(chosen);
    // Derived before the rebuild, so that the meshes are made from a look whose part colours match
    // the new style.
    if (control.derives_colours)
        look.update_part_colours();
    reload(control.meshes);
    m_presentation->show_look(look);
}

void c_game_state_character_editor::apply_colour(std::uint32_t mode, vx_color colour)
{
    c_character_visual_data* look = edited();
    // update_frame calls this directly, outside the checks of handle_ui_action, so the look and
    // the mode are tested here again.
    if (look == nullptr || mode < first_picker_mode || mode > last_picker_mode)
        return;
    colour_of_mode(*look, mode) = colour;
    switch (mode)
    {
    case 20:
    case 22:
    case 23:
    case 24:
        // Skin, shirt, trousers and shoes feed the part colours, which have to be current before
        // the body and clothing are built.
        look->update_part_colours();
        reload(character_editor_mesh_body | character_editor_mesh_clothing);
        break;
    case 21:
        // Hair and facial hair share one colour, so the four groups are rebuilt together.
        reload(character_editor_mesh_all_hair);
        break;
    case 26:
        set_zoom_target(0.0f);
        reload(character_editor_mesh_clothing);
        break;
    default:
        // Modes 25, 27 and 28 arrive here: hat, glasses and mask, all viewed at the head.
        set_zoom_target(1.0f);
        reload(mode == 25 ? character_editor_mesh_hat
                          : (mode == 27 ? character_editor_mesh_glasses : character_editor_mesh_mask));
        break;
    }
    m_presentation->show_look(*look);
}

void c_game_state_character_editor::open_picker(std::uint32_t button)
{
    c_character_visual_data& look = *edited();
    const std::uint32_t mode = picker_mode_of_button(button);
    // Kept for a cancel, because the look's own colour changes while the picker is open.
    m_picker_start = colour_of_mode(look, mode);
    m_presentation->open_picker(mode, m_picker_start,
                                mode == 20 ? skin_picker_options : other_picker_options);
}

void c_game_state_character_editor::leave(bool restore_entry, c_application_data* app_data)
{
    c_character_visual_data& look = *edited();
    if (restore_entry)
        look = m_entry_look;
    // Set after the restore, since the entry look may carry false. It makes the next
    // bind_character keep this look instead of loading the preferences.
    look.is_generated = true;
    if (app_data != nullptr)
        app_data->preferences.character_look = look;
    // The world's copy is stored before the large-item slot, whose carrying pose depends on the
    // outfit.
    m_world->store_local_look(look);
    m_world->restore_large_item_slot();
    // Edits rebuild the body as they happen, so on Complete it already matches; Exit has just
    // replaced the whole look and needs the body too.
    reload(character_editor_mesh_outfit | (restore_entry ? character_editor_mesh_body : 0u));
    // Without a queue the look is still saved and stored locally, and just the message is left
    // out.
    if (m_requests == nullptr)
        return;
    auto request = vx_make_owned<c_client_to_server_request_leave_wardrobe>();
    character_outfit_to_bytes(look, request->outfit_data);
    m_requests->push(std::move(request));
}

void c_game_state_character_editor::randomise()
{
    c_character_visual_data& look = *edited();
    pick(look.chest_style, static_cast<std::int32_t>(character_chest_style_max + 1));
    // Half of the time hat, glasses and mask are all cleared together. Otherwise each is drawn on
    // its own and may still come out as 0.
    if (std::rand() % 2 != 0)
    {
        look.hat_mesh = 0;
        look.glasses_mesh = 0;
        look.mask_mesh = 0;
    }
    else
    {
        pick(look.hat_mesh, character_hat_mesh_count);
        pick(look.glasses_mesh, character_glasses_mesh_count);
        pick(look.mask_mesh, character_mask_mesh_count);
    }
    pick(look.clothing_mesh, character_clothing_mesh_count);
    pick(look.hair_mesh, character_hair_mesh_count);
    // For a female look these three values are left as they were.
    if (look.is_male)
    {
        pick(look.upper_mesh, character_eyebrows_mesh_count);
        pick(look.mid_mesh, character_moustache_mesh_count);
        pick(look.lower_mesh, character_beard_mesh_count);
    }
    pick(look.leg_style, static_cast<std::int32_t>(character_leg_style_max + 1));
    pick(look.feet_style, static_cast<std::int32_t>(character_feet_style_max + 1));
    const c_character_appearance_tables& tables = character_appearance_tables();
    pick_colour(look.color_mesh_hair, tables.hair_colors);
    // Each item gets its own draw, so the colours are independent and may repeat.
    for (vx_color* colour :
         {&look.color_mesh_hat, &look.color_glasses, &look.color_mesh_mask, &look.color_mesh_clothing,
          &look.color_shirt, &look.color_trousers, &look.color_shoes})
        pick_colour(*colour, tables.clothing_colors);
    pick_colour(look.color_skin, tables.skin_colors);
    // Runs after the styles and colours are drawn, so the derived colours match them when the
    // meshes are built.
    look.update_part_colours();
    reload(character_editor_mesh_body | character_editor_mesh_outfit);
    m_presentation->show_look(look);
}

void c_game_state_character_editor::switch_gender()
{
    c_character_visual_data& look = *edited();
    (look.is_male ? m_male_look : m_female_look) = look;
    // The current look was put aside just above. A male look with hair 5 goes to m_male_look, and
    // the next switch back brings hair 5 again, along with its other edits.
    look = look.is_male ? m_female_look : m_male_look;
    reload(character_editor_mesh_body | character_editor_mesh_outfit);
    m_presentation->show_look(look);
}

void c_game_state_character_editor::request_emote()
{
    // The draw gives 0 to 6 and 3 is replaced by 7, so the index sent is one of 0, 1, 2, 4, 5, 6
    // and 7.
    std::uint32_t index = static_cast<std::uint32_t>(std::rand() % 7);
    if (index == 3)
        index = 7;
    if (m_requests == nullptr)
        return;
    auto request = vx_make_owned<c_client_to_server_request_play_emote_index>();
    request->emote_index = index;
    m_requests->push(std::move(request));
}

bool c_game_state_character_editor::load_preset(std::int32_t key)
{
    // False tells on_key that the key was not used; so does the missing character below.
    if (key != 12 && key != 20 && key != 21)
        return false;
    c_character_visual_data* look = edited();
    if (look == nullptr)
        return false;
    // Key 12 is the female preset, 20 and 21 are male.
    look->is_male = key != 12;
    // Defaults come first, so fields a preset does not name hold default values and nothing of the
    // previous look remains in them.
    look->set_defaults();
    if (key == 12)
    {
        look->chest_style = 4;
        look->clothing_mesh = 76;
        look->hair_mesh = 13;
        look->leg_style = 1;
        look->feet_style = 2;
        look->color_mesh_hair = colour_of(0xff1a3574u);
        look->color_mesh_clothing = colour_of(0xffffad29u);
        look->color_trousers = colour_of(0xff000000u);
        look->color_shoes = colour_of(0xff454545u);
        look->color_skin = colour_of(0xff94bbf7u);
        look->update_part_colours();
    }
    else if (key == 20)
    {
        look->hair_mesh = 2;
        look->upper_mesh = 3;
        look->mid_mesh = 2;
        look->lower_mesh = 5;
        look->glasses_mesh = 2;
        look->clothing_mesh = 6;
        look->chest_style = 3;
        look->leg_style = 1;
        look->feet_style = 1;
        look->color_skin = colour_of(0xff94bbf7u);
        look->update_part_colours();
        look->color_mesh_hair = colour_of(0xff3c6e96u);
        look->color_mesh_clothing = colour_of(0xff22426bu);
        look->color_trousers = colour_of(0xff1f2121u);
        look->color_shoes = colour_of(0xff4e5050u);
    }
    else
        look->clothing_mesh = 19;
    // The presets' numbers are the tables' own; kept within them all the same.
    look->clear_values_outside_tables();
    // The preset may change the gender and any part, so the body and the whole outfit are rebuilt.
    reload(character_editor_mesh_body | character_editor_mesh_outfit);
    m_presentation->show_look(*look);
    return true;
}
