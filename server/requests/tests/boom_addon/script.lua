-- From the first player's join on: an explosion of 0.5 every 60 ticks, one of 50 at tick 90, one
-- of 0/0 at tick 150, and 1000 in a row at tick 400.

local ticks = nil

function onPlayerJoin(steam_id, name, peer_id, is_admin, is_auth)
    ticks = ticks or 0
end

function onTick()
    if ticks == nil then
        return
    end
    ticks = ticks + 1
    local at = matrix.translation(100, 5, 100)
    if ticks % 60 == 0 then
        server.spawnExplosion(at, 0.5)
    end
    if ticks == 90 then
        server.spawnExplosion(at, 50)
    end
    if ticks == 150 then
        server.spawnExplosion(at, 0 / 0)
    end
    if ticks == 400 then
        for i = 1, 1000 do
            server.spawnExplosion(at, 0.5)
        end
    end
end
