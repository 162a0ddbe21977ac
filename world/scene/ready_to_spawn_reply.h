#pragma once
// answer_waiting_to_spawn: the world's answer to players waiting to spawn, until the tiles'
// activity step gives it from the tiles around them. Each call, a waiting peer that is the
// server's own client (peer 0), or a joined player with a character, gets one ready-to-spawn
// event in this tick's update, and its flag clears. Any other waiting peer gets nothing and
// keeps waiting.

class c_scene_peer_session;

void answer_waiting_to_spawn(c_scene_peer_session& session);
