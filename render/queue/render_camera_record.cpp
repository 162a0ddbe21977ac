/*
 * Resets a camera record in place, leaving field_of_view and value_2 as they were.
 */
#include "render/queue/render_camera_record.h"

void render_camera_record_init(render_camera_record& record)
{
    record.transform.set_identity();
    record.transform_2.set_identity();
    record.flags = {};
    record.values = {};
    record.scale = 1.0f;
}
