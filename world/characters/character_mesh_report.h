#pragma once
// The start's one line on the character meshes: how many of the files a character may wear or be
// the game data holds, naming the first few missing ones. A missing file then stays silent when a
// character would wear it; a file that is there but refused still gets its own line then.

class vx_fair_mutex;
class vx_log_output;

// Writes "Character meshes: <n> of <m> files found" and, when some are missing,
// "; missing: <path>, <path>, <path> and <k> more" as one line.
void report_character_meshes(vx_fair_mutex& file_lock, vx_log_output& log);
