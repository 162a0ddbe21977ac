/*
 * Opens a GLFW window with its GL context and turns GLFW's callbacks into entries in the platform
 * input's queues. Opening initialises GLFW, creates the window, checks the context version, and
 * only then builds the object and hooks up the callbacks. From then on process_events drives the
 * input: GLFW calls a small lambda, which finds the object through the window's user pointer and
 * calls its on_ method, which appends to a capped queue. Key state, sizes and joysticks are
 * instead read from GLFW on request.
 */
#include "engine/platform/window/vx_window_glfw.h"

#include "engine/core/rate_limited_log.h"
#include "engine/platform/window/input_key_table.h"

#include <GLFW/glfw3.h>
#include <epoxy/gl.h>

#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace
{

// The text of the last GLFW error on this thread (GLFW reports errors through a callback).
thread_local std::string last_glfw_error;

// Copies the text because GLFW does not promise the string lives past the callback. A later error
// overwrites an earlier one.
void remember_error(int, const char* description)
{
    last_glfw_error = description != nullptr ? description : "";
}

// vx_window is only an opaque name for the GLFWwindow that open stored, so the cast is valid just
// for pointers that began as one.
GLFWwindow* native(vx_window* window)
{
    return reinterpret_cast<GLFWwindow*>(window);
}

// Relies on open having set the user pointer before any callback is installed.
vx_window_glfw& owner(GLFWwindow* window)
{
    return *static_cast<vx_window_glfw*>(glfwGetWindowUserPointer(window));
}

rate_limited_log& input_log()
{
    rate_limited_log& log = console_rate_limited_log();
    return log;
}

// Keeps the GL driver modules the context loaded ("*_dri.so", "libgallium*") in the process until it
// ends: unloaded at the window's end, whatever they keep for the process's life would be reported by
// the leak checker without a library name to suppress it by.
void pin_driver_modules()
{
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) -> int
        {
            const char* name = info->dlpi_name;
            if (name != nullptr &&
                (std::strstr(name, "_dri.so") != nullptr || std::strstr(name, "libgallium") != nullptr))
            {
                // A reference of our own that is never dropped.
                (void)dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            }
            // Zero keeps the walk going, so every matching module is pinned rather than just the
            // first.
            return 0;
        },
        nullptr);
}

// The lambdas capture nothing, which is what lets them convert to GLFW's plain function pointers.
// The resize callback drops the new size, so whoever handles the event asks window_size for it.
void install_callbacks(GLFWwindow* window)
{
    glfwSetKeyCallback(window,
                       [](GLFWwindow* w, int key, int, int action, int) { owner(w).on_key(key, action); });
    glfwSetCharCallback(window,
                        [](GLFWwindow* w, unsigned int code_point) { owner(w).on_character(code_point); });
    glfwSetCursorPosCallback(window, [](GLFWwindow* w, double x, double y) { owner(w).on_pointer(x, y); });
    glfwSetMouseButtonCallback(window, [](GLFWwindow* w, int button, int action, int)
                               { owner(w).on_mouse_button(button, action); });
    glfwSetScrollCallback(window, [](GLFWwindow* w, double x, double y) { owner(w).on_wheel(x, y); });
    glfwSetWindowCloseCallback(window,
                               [](GLFWwindow* w) { owner(w).on_window_event(window_event_close_requested); });
    glfwSetWindowFocusCallback(
        window, [](GLFWwindow* w, int focused)
        { owner(w).on_window_event(focused != 0 ? window_event_focus_gained : window_event_focus_lost); });
    glfwSetWindowSizeCallback(window, [](GLFWwindow* w, int, int)
                              { owner(w).on_window_event(window_event_resized); });
}

} // namespace

std::unique_ptr<vx_window_glfw> vx_window_glfw::open(const vx_window_options& options,
                                                     vx_platform_input& input, std::string& error)
{
    // Set before glfwInit, which GLFW allows, so that a failed start leaves its reason in
    // last_glfw_error.
    glfwSetErrorCallback(remember_error);
    // Keeps the text of an earlier failed open out of this one's message.
    last_glfw_error.clear();
    if (glfwInit() != GLFW_TRUE)
    {
        error = "no display: " +
                (last_glfw_error.empty() ? std::string("the window library did not start") : last_glfw_error);
        return nullptr;
    }
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_COMPAT_PROFILE);
    glfwWindowHint(GLFW_VISIBLE, options.visible ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
    glfwWindowHint(GLFW_DOUBLEBUFFER, GLFW_TRUE);
    GLFWwindow* window = glfwCreateWindow(options.width, options.height, options.title, nullptr, nullptr);
    if (window == nullptr)
    {
        error = "no OpenGL 3.3 context: " +
                (last_glfw_error.empty() ? std::string("the window could not be made") : last_glfw_error);
        glfwTerminate();
        return nullptr;
    }
    // The version query, glGetString and the swap interval below all act on the current context.
    glfwMakeContextCurrent(window);
    // libepoxy gives major * 10 + minor, so 3.3 is 33 and 4.6 is 46.
    const std::int32_t version = epoxy_gl_version();
    if (version < 33)
    {
        const auto* text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        // The version text is copied into the error before the window and its context are
        // destroyed.
        error = std::string("no OpenGL 3.3 context: found ") + (text != nullptr ? text : "no version");
        glfwDestroyWindow(window);
        glfwTerminate();
        return nullptr;
    }
    glfwSwapInterval(1);
    pin_driver_modules();
    // The constructor is private, so std::make_unique could not call it. Once m_window is set, the
    // destructor takes over destroying the window and terminating GLFW.
    std::unique_ptr<vx_window_glfw> result(new vx_window_glfw(input));
    result->m_window = reinterpret_cast<vx_window*>(window);
    result->m_gl_version = version;
    // Must precede install_callbacks, as each callback dereferences this pointer. Moving the
    // unique_ptr later does not change the object's address.
    glfwSetWindowUserPointer(window, result.get());
    install_callbacks(window);
    return result;
}

// The input passed to open is held by reference and written by the callbacks, so it must outlive
// the window.
vx_window_glfw::~vx_window_glfw()
{
    if (m_window != nullptr)
    {
        glfwDestroyWindow(native(m_window));
    }
    glfwTerminate();
}

void vx_window_glfw::swap_buffers()
{
    glfwSwapBuffers(native(m_window));
}

// Reads GLFW's close flag, which is separate from the queued close event: emptying the queues does
// not reset it.
bool vx_window_glfw::close_requested() const
{
    return glfwWindowShouldClose(native(m_window)) != 0;
}

// GLFW answers from the key state its processed events left, so this is as fresh as the last
// process_events. Left shift with right alt gives 1 | 4 = 5.
std::uint32_t vx_window_glfw::modifiers() const
{
    GLFWwindow* w = native(m_window);
    const auto held = [w](int left, int right)
    { return glfwGetKey(w, left) == GLFW_PRESS || glfwGetKey(w, right) == GLFW_PRESS; };
    std::uint32_t bits = 0;
    bits |= held(GLFW_KEY_LEFT_SHIFT, GLFW_KEY_RIGHT_SHIFT) ? key_modifier_shift : 0;
    bits |= held(GLFW_KEY_LEFT_CONTROL, GLFW_KEY_RIGHT_CONTROL) ? key_modifier_control : 0;
    bits |= held(GLFW_KEY_LEFT_ALT, GLFW_KEY_RIGHT_ALT) ? key_modifier_alt : 0;
    bits |= held(GLFW_KEY_LEFT_SUPER, GLFW_KEY_RIGHT_SUPER) ? key_modifier_super : 0;
    return bits;
}

// Slots count from zero: slot 0 is GLFW_JOYSTICK_1, and 15 is the last one GLFW has.
bool vx_window_glfw::joystick_present(std::int32_t slot)
{
    return glfwJoystickPresent(GLFW_JOYSTICK_1 + slot) == GLFW_TRUE;
}

// The span views memory owned by GLFW, so use it at once and don't keep it past a disconnect or
// the window's end. An absent joystick gives an empty span.
std::span<const float> vx_window_glfw::joystick_axes(std::int32_t slot)
{
    int count = 0;
    const float* axes = glfwGetJoystickAxes(GLFW_JOYSTICK_1 + slot, &count);
    return axes != nullptr && count > 0 ? std::span<const float>(axes, static_cast<std::size_t>(count))
                                        : std::span<const float>();
}

std::span<const std::uint8_t> vx_window_glfw::joystick_buttons(std::int32_t slot)
{
    int count = 0;
    const unsigned char* buttons = glfwGetJoystickButtons(GLFW_JOYSTICK_1 + slot, &count);
    return buttons != nullptr && count > 0
               ? std::span<const std::uint8_t>(buttons, static_cast<std::size_t>(count))
               : std::span<const std::uint8_t>();
}

vx_window_extent vx_window_glfw::window_size(vx_window* window)
{
    vx_window_extent size;
    glfwGetWindowSize(native(window), &size.width, &size.height);
    return size;
}

// Counted in pixels, while window_size is in screen coordinates. The two can differ on scaled
// displays, so use this one for the GL viewport.
vx_window_extent vx_window_glfw::framebuffer_size(vx_window* window)
{
    vx_window_extent size;
    glfwGetFramebufferSize(native(window), &size.width, &size.height);
    return size;
}

// The callbacks run inside this call, so the queues are filled when it returns. Nothing here
// empties them; entries pile up to the cap until the reader clears them.
void vx_window_glfw::process_events()
{
    glfwPollEvents();
}

template <typename Queue, typename Value>
void vx_window_glfw::queue(Queue& queue, const Value& value, const char* what)
{
    // A full queue keeps its oldest entries and refuses the new one, so a release can be lost
    // although its press was stored.
    if (queue.size() >= window_input_queue_cap)
    {
        char line[128];
        std::snprintf(line, sizeof line, "window input: the %s queue is full (%u), an entry was dropped",
                      what, window_input_queue_cap);
        input_log().write(what, line);
        return;
    }
    queue.push_back(value);
}

// Keys without an engine code are still queued, as input_key_unknown. Holding A through one repeat
// gives events {22, 1}, {22, 2}, {22, 0} and presses 22, 22. Each queue has its own cap, so one
// may drop an entry the other takes.
void vx_window_glfw::on_key(int glfw_key, int action)
{
    const std::int32_t key = input_key_from_glfw(glfw_key);
    const std::int32_t engine_action = action == GLFW_PRESS ? 1 : action == GLFW_REPEAT ? 2 : 0;
    queue(m_input.window_input.key_events, vx_key_event{key, engine_action}, "key event");
    if (engine_action != 0)
    {
        queue(m_input.window_input.key_presses, key, "key press");
    }
}

// Characters come after layout and modifiers: shift+b arrives here as 'B', while on_key sees shift
// and b as separate keys.
void vx_window_glfw::on_character(std::uint32_t code_point)
{
    queue(m_input.window_input.characters, code_point, "character");
}

void vx_window_glfw::on_pointer(double x, double y)
{
    queue(m_input.window_input.pointer_positions, vx_pointer_position{x, y}, "pointer");
}

void vx_window_glfw::on_mouse_button(int button, int action)
{
    // Buttons outside 0 to 7 are ignored without a log line. Those inside keep GLFW's numbering: 0
    // left, 1 right, 2 middle.
    if (button < 0 || button > 7)
    {
        return;
    }
    queue(m_input.window_input.mouse_buttons, vx_mouse_button_event{button, action == GLFW_PRESS ? 1 : 0},
          "mouse button");
}

void vx_window_glfw::on_wheel(double x, double y)
{
    queue(m_input.window_input.wheel_steps, vx_wheel_step{x, y}, "wheel");
}

// Window events go to a queue directly on the platform input, not within window_input, but under
// the same cap.
void vx_window_glfw::on_window_event(std::int32_t event)
{
    queue(m_input.window_events, event, "window event");
}
