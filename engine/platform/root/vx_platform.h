#pragma once
// vx_platform: the root object of the process. server_main makes one, aligned to 32 bytes, after the
// command line is read and before the configuration is, and hands a pointer to it to every
// subsystem. The platform part is built first; the application's data object is added after it and
// goes before it.

#include "engine/core/vx_owned_ptr.h"
#include "engine/platform/root/vx_platform_api.h"

// The engine base of the application's data object; the engine reads nothing of it.
class vx_application_data
{
public:
    vx_application_data() = default;
    vx_application_data(const vx_application_data&) = delete;
    vx_application_data& operator=(const vx_application_data&) = delete;
    virtual ~vx_application_data() = default;
};

class alignas(32) vx_platform final : public vx_platform_api
{
public:
    using vx_platform_api::vx_platform_api;

    // Takes the application's data object; one that was set before is destroyed first.
    void set_application_data(vx_owned_ptr<vx_application_data> data);
    [[nodiscard]] vx_application_data* application_data() const { return m_application_data.get(); }

private:
    // A member of the leaf class: destroyed before the platform part it uses.
    vx_owned_ptr<vx_application_data> m_application_data;
};
