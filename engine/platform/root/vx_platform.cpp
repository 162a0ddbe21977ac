/*
 * Replaces the application's data object, destroying the old one before storing the new.
 */
#include "engine/platform/root/vx_platform.h"

#include <utility>

void vx_platform::set_application_data(vx_owned_ptr<vx_application_data> data)
{
    m_application_data.destroy();
    m_application_data = std::move(data);
}
