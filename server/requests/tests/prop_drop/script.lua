-- Drops ten crates, ten blue barrels and ten coal lumps 2 m above open water 300 m east of the
-- base island, stands four people 20 m apart on its east quay by the dock, and keeps their ids
-- and the sea floor under each row.

local drop_x = 480
local rows = { crates = { type = 2, z = -66 }, barrels = { type = 25, z = -60 }, coal = { type = 69, z = -54 } }

function onCreate(is_world_create)
    if not is_world_create then
        return
    end
    for name, row in pairs(rows) do
        g_savedata[name] = {}
        for i = 0, 9 do
            g_savedata[name][i + 1] = server.spawnObject(matrix.translation(drop_x + 2.5 * i, 2, row.z), row.type)
        end
        g_savedata[name .. "_floor"] = server.getOceanFloor(matrix.translation(drop_x + 11.25, 0, row.z))
    end
    g_savedata.people = {}
    for i = 0, 3 do
        g_savedata.people[i + 1] = server.spawnCharacter(matrix.translation(140, 2.5, -90 + 20 * i), 3)
    end
end
