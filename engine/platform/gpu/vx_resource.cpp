/*
 * Links, moves and deletes resources through pointers stored in the resources themselves. Moving
 * and removing both go through unlink, which keeps head, tail and count in step.
 */
#include "engine/platform/gpu/vx_resource.h"

#include <cassert>

void vx_resource_list::unlink(vx_resource* resource)
{
    assert(resource->m_owner == this);
    if (resource->m_previous != nullptr)
    {
        resource->m_previous->m_next = resource->m_next;
    }
    else
    {
        m_head = resource->m_next;
    }
    if (resource->m_next != nullptr)
    {
        resource->m_next->m_previous = resource->m_previous;
    }
    else
    {
        m_tail = resource->m_previous;
    }
    // append does not set m_next, so it depends on this reset to end the list at the new tail.
    resource->m_previous = nullptr;
    resource->m_next = nullptr;
    resource->m_owner = nullptr;
    --m_count;
}

void vx_resource_list::append(vx_resource* resource)
{
    // Also applies when this list is the owner, which moves the resource to the tail.
    if (resource->m_owner != nullptr)
    {
        resource->m_owner->unlink(resource);
    }
    resource->m_previous = m_tail;
    if (m_tail != nullptr)
    {
        m_tail->m_next = resource;
    }
    else
    {
        m_head = resource;
    }
    m_tail = resource;
    resource->m_owner = this;
    ++m_count;
}

void vx_resource_list::remove(vx_resource* resource)
{
    unlink(resource);
    delete resource;
}

void vx_resource_list::delete_all()
{
    while (m_head != nullptr)
    {
        // Each removal advances m_head, so the loop needs no saved next pointer.
        remove(m_head);
    }
}
