-- A new world gets a lit fire at the grove's edge, (97.5, 2, 97.5), size 1, magnitude 1, not
-- explosive. Every forest fire reported is kept in g_savedata with where it was reported.

function onCreate(is_world_create)
    if not is_world_create then
        return
    end
    g_savedata.fire_id = server.spawnFire(matrix.translation(97.5, 2, 97.5), 1, 1, true, false, 0, 0)
    g_savedata.spawned = {}
    g_savedata.extinguished = {}
end

local function remember(list, objective_id, x, y, z)
    list[#list + 1] = {id = objective_id, x = x, y = y, z = z}
end

function onForestFireSpawned(objective_id, x, y, z)
    g_savedata.spawned = g_savedata.spawned or {}
    remember(g_savedata.spawned, objective_id, x, y, z)
end

function onForestFireExtinguished(objective_id, x, y, z)
    g_savedata.extinguished = g_savedata.extinguished or {}
    remember(g_savedata.extinguished, objective_id, x, y, z)
end
