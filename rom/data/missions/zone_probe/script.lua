-- Zone probe: looks itself and its locations up, spawns them and asks about their zones, and
-- keeps every answer in g_savedata as text (values joined by spaces, zone names by "|").

local function text(...)
	local values = table.pack(...)
	local out = {}
	for i = 1, values.n do
		out[i] = tostring(values[i])
	end
	return table.concat(out, " ")
end

local function place(m, ok)
	local x, y, z = matrix.position(m)
	return text(ok, x, y, z)
end

local function names(zones)
	local out = {}
	for _, zone in ipairs(zones) do
		out[#out + 1] = zone.name
	end
	return #zones .. " " .. table.concat(out, "|")
end

local function probe()
	local own, own_found = server.getAddonIndex()
	g_savedata.own = text(own, own_found)
	g_savedata.nope = text(server.getAddonIndex("nope"))
	g_savedata.current = text(server.getPlaylistIndexCurrent())
	local harbour, harbour_found = server.getLocationIndex(own, "harbour")
	g_savedata.harbour = text(harbour, harbour_found)
	local north = server.getLocationIndex(own, "north")
	g_savedata.past_end = text(server.getAddonData(server.getAddonCount()),
		server.getLocationComponentData(own, harbour, 6))
	g_savedata.harbour_at = place(server.spawnAddonLocation(matrix.translation(2000, 0, 3000), own, harbour))
	g_savedata.north_at = place(server.spawnAddonLocation(matrix.identity(), own, north))
	g_savedata.zones_all = names(server.getZones())
	g_savedata.zones_probe_a = names(server.getZones("probe,a"))
	g_savedata.zones_a_comma = names(server.getZones("a,"))
	g_savedata.zones_filtered = names(server.getZones(function(tags)
		if tags[2] == "b" then
			error("not this one")
		end
		return true
	end))
	g_savedata.centre = text(server.isInZone(matrix.translation(2000, 0, 3000), "Zone A"))
	g_savedata.away = text(server.isInZone(matrix.translation(2050, 0, 3000), "Zone A"))
	g_savedata.harbour_index = harbour
end

function onVehicleSpawn(vehicle_id, peer_id, x, y, z, cost)
	if g_savedata.raft_id == nil then
		g_savedata.raft_id = vehicle_id
	end
end

function onTick(game_ticks)
	g_savedata.ticks = (g_savedata.ticks or 0) + 1
	if g_savedata.ticks == 1 then
		probe()
	elseif g_savedata.ticks == 3 then
		-- The raft was announced by now: the fire alone, riding it.
		local own = server.getAddonIndex()
		local fire, ok = server.spawnAddonComponent(matrix.identity(), own, g_savedata.harbour_index, 4,
			g_savedata.raft_id or 0)
		g_savedata.fire = text(ok, fire and fire.id, g_savedata.raft_id)
	end
end
