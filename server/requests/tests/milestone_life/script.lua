-- Spawns, once, a few living and loose things by the start island's spawn point and keeps their ids.

function onCreate(is_world_create)
    if not is_world_create then
        return
    end
    g_savedata.creature = server.spawnCreature(matrix.translation(16, 4, 8), 28, 1)
    g_savedata.crate = server.spawnObject(matrix.translation(20, 4, 10), 2)
    g_savedata.barrel = server.spawnObject(matrix.translation(20, 4, 6), 6)
    g_savedata.character = server.spawnCharacter(matrix.translation(12, 4, 4), 3)
    g_savedata.shark = server.spawnAnimal(matrix.translation(230, -3, 40), 0, 1)
end
