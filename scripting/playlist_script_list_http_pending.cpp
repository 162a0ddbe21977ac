// The scripts' HTTP requests are not built yet: nothing to post or finish.

#include "scripting/playlist_script_list.h"

void playlist_script_list::playlists_http_update() {}
