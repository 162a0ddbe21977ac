/*
 * One routine serves both directions, so the order of these three steps is the wire layout.
 */
#include "game/session/join_settings.h"

void serialise_join_settings(vx_archive& archive, c_game_settings& settings)
{
    archive.serialise_child(archive.root(), "",
                            [&](vx_xml_node* node) { settings.difficulty.serialise(archive, node); });
    archive.serialise_child(archive.root(), "",
                            [&](vx_xml_node* node) { settings.serialise(archive, node); });
    vx_binary_stream* stream = archive.get_stream();
    // On a read with fewer than 4 bytes left, seasonal_flags keeps the caller's value.
    if (stream != nullptr && (archive.is_writing() || stream->bytes_left() >= 4))
    {
        stream->serialise_value(settings.seasonal_flags);
    }
}
