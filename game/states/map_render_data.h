#pragma once
// map_render_data: the map's render data for one frame (icons, labels and their text meshes).
// The logic builds it, an event carries it to the presentation, which takes it over and
// draws the map with it. Its contents come with the map drawing code; until then the record
// only travels.

struct map_render_data
{
};
