-- Counts the eruptions the server announces to add-ons, and keeps where the last one was.

function onCreate(is_world_create)
    if is_world_create then
        g_savedata.volcano_calls = 0
    end
end

function onVolcano(transform)
    g_savedata.volcano_calls = (g_savedata.volcano_calls or 0) + 1
    local x, y, z = matrix.position(transform)
    g_savedata.last_x = x
    g_savedata.last_z = z
end
