-- Harbour watch: a world-placed location whose components the world spawns itself. The script
-- only listens.

function onSpawnAddonComponent(id, name, type, addon_index)
end
