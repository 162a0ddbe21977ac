-- Once a player is in, every tick asks for 10,000 meteor showers over open sea; the server sends
-- what its budgets allow. g_savedata.started counts the showers the server accepted.
local flooding = false

function onCreate(is_world_create)
    g_savedata.started = g_savedata.started or 0
end

function onPlayerJoin(steam_id, name, peer_id, is_admin, is_auth)
    flooding = flooding or peer_id ~= 0
end

function onTick(ticks)
    if not flooding then
        return
    end
    local target = matrix.translation(-30000, 0, -30000)
    for i = 1, 10000 do
        if server.spawnMeteorShower(target, 1, false) then
            g_savedata.started = g_savedata.started + 1
        end
    end
end
