-- At the first player's join, a shark of size 1 in open water 60 m beyond the start island's east
-- shore (its flat top ends at x 150 and its slope meets the sea at about x 155), 5 m deep.

function onPlayerJoin(steam_id, name, peer_id, is_admin, is_auth)
    if g_savedata.shark ~= nil then
        return
    end
    local id, is_success = server.spawnAnimal(matrix.translation(215, -5, 0), 0, 1)
    if is_success then
        g_savedata.shark = id
    end
end
