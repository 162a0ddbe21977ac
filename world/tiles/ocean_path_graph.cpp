/*
 * Builds a graph of waypoints over open water and searches it for routes. Add-on nodes go in
 * first, then a lattice of tile corners around every cell without a tile, so that corners close to
 * an add-on node merge with it. The quadtree owns the nodes, while the node list and the links
 * hold plain pointers into it and last only until the graph is cleared. The tile grid stores a
 * plan of the add-on nodes and builds the graph from it at the first request for a path. A search
 * runs from the node nearest the start to the one nearest the goal and writes points even when it
 * fails.
 */
#include "world/tiles/ocean_path_graph.h"

#include "engine/core/random.h"
#include "world/tiles/c_world_tiles.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace
{

// The box must cover the merge radius, which is 10 m (the square root of 100). It may return nodes
// farther away, because stored items are boxes too, so callers still test the distance.
constexpr float search_half_size = 10.0f;
constexpr float merge_distance_squared = 100.0f;
constexpr float nearest_half_size = 10000.0f;
constexpr float default_scatter = 40.0f;
// The root spans the tile map (cells -128..127 of 1000 m) with room to spare.
constexpr float tree_size = 524288.0f;
constexpr float tree_min_item_size = 4.0f;

vx_bounds_rect box_around(const vx_vec2& p, float half)
{
    return {p.x - half, p.y - half, p.x + half, p.y + half};
}

float horizontal_distance_squared(const ocean_path_node& node, const vx_vec2& p)
{
    const float dx = node.x - p.x;
    const float dz = node.z - p.y;
    return dx * dx + dz * dz;
}

bool finite(const vx_vec2& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Within the tree's root square: nodes beyond it would pile up in its edge nodes.
bool within_tree(const vx_vec2& p)
{
    // The half size is 262144 m. A NaN coordinate fails these comparisons and so counts as
    // outside.
    constexpr float half = tree_size * 0.5f;
    return p.x >= -half && p.x <= half && p.y >= -half && p.y <= half;
}

// The scatter half-width of a node: the last "precision=" tag's number, else 40.
float node_scatter(const ocean_path_node& node)
{
    float u = default_scatter;
    for (const vx_string& tag : node.tags)
    {
        const std::string_view text = tag.view();
        if (text.find("precision=") == std::string_view::npos)
        {
            continue;
        }
        // The number starts at character 10, the length of "precision=": "precision=25" gives 25,
        // and a bare "precision=" gives 0, which means no scatter. The copy is needed because
        // strtod wants a terminated string and a view does not promise one.
        const std::string rest(text.size() > 10 ? text.substr(10) : std::string_view());
        const double value = std::strtod(rest.c_str(), nullptr);
        // A value that reads as no finite float counts as 0.
        u = std::isfinite(value) && std::fabs(value) <= 1.0e30 ? static_cast<float>(value) : 0.0f;
    }
    return u;
}

// Maps a 15-bit random number evenly onto -u to u: with u = 40, 0 gives -40 and 32767 gives 40.
// Each call advances the random sequence.
float scatter_offset(float u)
{
    const auto r = static_cast<float>(random_next() & 0x7fff);
    return r / 32767.0f * 2.0f * u - u;
}

// One node reached by a search. Records are only appended during a search, so an index into the
// array stays good while a reference may not survive its growth.
struct search_record
{
    bool closed = false;
    std::uint8_t link_index = 0;
    const ocean_path_node* node = nullptr;
    // Index of the parent record; none for the start.
    std::int32_t parent = -1;
    float cost = 0.0f;
    float heuristic = 0.0f;

    [[nodiscard]] float key() const { return cost + heuristic; }
};

// The open set: a binary min-heap of record indices keyed by cost + heuristic.
class open_heap
{
public:
    // The heap stores indices and reads the keys through this reference, so the record array must
    // outlive it. A record has to exist before its index is pushed, and a lowered cost has to be
    // reported through decreased.
    explicit open_heap(const vx_ring_array<search_record>& records) : m_records(records) {}

    [[nodiscard]] bool empty() const { return m_items.empty(); }

    void push(std::uint32_t record)
    {
        m_items.push_back(record);
        sift_up(m_items.size() - 1);
    }

    // The heap must not be empty. The last item takes the root's place and sinks; with a single
    // item the heap is empty by then and sift_down returns at once.
    std::uint32_t pop()
    {
        const std::uint32_t top = m_items.at(0);
        m_items.at(0) = m_items.at(m_items.size() - 1);
        m_items.pop_back();
        sift_down(0);
        return top;
    }

    // After a record's key went down.
    void decreased(std::uint32_t record)
    {
        // The heap keeps no positions, so the record is found by a linear scan. Moving it up is
        // enough, because a smaller key cannot break the order below it.
        for (std::uint32_t i = 0; i < m_items.size(); ++i)
        {
            if (m_items.at(i) == record)
            {
                sift_up(i);
                return;
            }
        }
    }

private:
    [[nodiscard]] float key(std::uint32_t i) const { return m_records.at(m_items.at(i)).key(); }

    void swap(std::uint32_t a, std::uint32_t b)
    {
        const std::uint32_t t = m_items.at(a);
        m_items.at(a) = m_items.at(b);
        m_items.at(b) = t;
    }

    void sift_up(std::uint32_t i)
    {
        while (i > 0)
        {
            const std::uint32_t parent = (i - 1) / 2;
            // Written as a negated greater-than so that equal keys stay where they are, and a NaN
            // key ends the climb.
            if (!(key(parent) > key(i)))
            {
                return;
            }
            swap(parent, i);
            i = parent;
        }
    }

    void sift_down(std::uint32_t i)
    {
        const std::uint32_t n = m_items.size();
        for (;;)
        {
            const std::uint32_t left = 2 * i + 1;
            const std::uint32_t right = left + 1;
            if (left >= n)
            {
                return;
            }
            // With two children the right one is compared first unless it is the greater.
            const std::uint32_t child = right < n && !(key(right) > key(left)) ? right : left;
            if (!(key(i) > key(child)))
            {
                return;
            }
            swap(i, child);
            i = child;
        }
    }

    const vx_ring_array<search_record>& m_records;
    vx_ring_array<std::uint32_t> m_items;
};

} // namespace

// Splits the text at commas and adds each piece the node does not carry yet. Pieces are not
// trimmed, so "a, b" gives "a" and " b". Empty pieces count as tags too: "a," gives "a" and an
// empty one.
void ocean_path_node::add_tags(std::string_view text)
{
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t comma = text.find(',', start);
        const std::string_view piece =
            text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        bool present = false;
        for (const vx_string& tag : tags)
        {
            if (tag.view() == piece)
            {
                present = true;
                break;
            }
        }
        if (!present)
        {
            tags.push_back(vx_string(std::string(piece).c_str()));
        }
        if (comma == std::string_view::npos)
        {
            return;
        }
        start = comma + 1;
    }
}

// The node must carry all required tags and none of the excluded ones. With tags a and b, required
// a and excluded c pass, while required a and c fail. An untagged node passes only when nothing is
// required.
bool ocean_path_node::passes_tags(std::span<const vx_string> required,
                                  std::span<const vx_string> excluded) const
{
    const auto carries = [this](const vx_string& wanted)
    {
        for (const vx_string& tag : tags)
        {
            if (tag.view() == wanted.view())
            {
                return true;
            }
        }
        return false;
    };
    if (!required.empty())
    {
        for (const vx_string& wanted : required)
        {
            if (!carries(wanted))
            {
                return false;
            }
        }
    }
    if (tags.empty())
    {
        return true;
    }
    for (const vx_string& unwanted : excluded)
    {
        if (carries(unwanted))
        {
            return false;
        }
    }
    return true;
}

// Adds a one-way link; callers that want both directions call it twice. Null ends are ignored, so
// a caller may pass corners that were not made, and a repeated link is dropped after a scan of the
// list.
void ocean_path_node::link(ocean_path_node* from, ocean_path_node* to)
{
    if (from == nullptr || to == nullptr)
    {
        return;
    }
    for (const ocean_path_link& existing : from->links)
    {
        if (existing.node == to)
        {
            return;
        }
    }
    const float dx = to->x - from->x;
    const float dz = to->z - from->z;
    from->links.push_back({to, std::sqrt(dx * dx + dz * dz)});
}

// The length of a walk made of straight and 45 degree steps. For dx = 3000 and dz = 1000, m is
// 1000 and the result is 4000 - 2000 + 1414 = 3414: two lattice sides and one diagonal.
float ocean_path_heuristic(const ocean_path_node& a, const ocean_path_node& b)
{
    static const float root_two = std::sqrt(2.0f);
    const float dx = std::fabs(a.x - b.x);
    const float dz = std::fabs(a.z - b.z);
    const float m = dx < dz ? dx : dz;
    return dx + dz - 2.0f * m + root_two * m;
}

ocean_path_graph::ocean_path_graph() : m_tree({0.0f, 0.0f}, tree_size, tree_min_item_size) {}

void ocean_path_graph::clear()
{
    // The list only borrows the nodes and the tree destroys them, so pointers obtained from this
    // graph must not be used after this call.
    m_nodes.destroy();
    m_tree.clear();
}

ocean_path_node* ocean_path_graph::find_node(const vx_vec2& point) const
{
    if (!finite(point))
    {
        return nullptr;
    }
    vx_ring_array<vx_bounds_quadtree<ocean_path_node>::item*> found;
    m_tree.query(found, box_around(point, search_half_size));
    for (auto* item : found)
    {
        // The comparison is strict: a node 6 m and 8 m away gives exactly 100 and does not match.
        // The first match is returned, which need not be the closest.
        if (horizontal_distance_squared(*item->data, point) < merge_distance_squared)
        {
            return item->data.get();
        }
    }
    return nullptr;
}

ocean_path_node* ocean_path_graph::find_or_add_node(const vx_vec2& point)
{
    // Looked up before the range check, so a point just outside the tree still gets a node that
    // lies within 10 m of it. NaN coordinates find nothing here and are then refused by
    // within_tree.
    if (ocean_path_node* found = find_node(point))
    {
        return found;
    }
    if (!within_tree(point))
    {
        return nullptr;
    }
    auto node = vx_make_owned<ocean_path_node>();
    node->x = point.x;
    node->z = point.y;
    // Taken before the move, since the tree owns the node afterwards.
    ocean_path_node* added = node.get();
    m_tree.insert(box_around(point, search_half_size), std::move(node));
    m_nodes.push_back(added);
    return added;
}

// Looks only at nodes whose boxes meet a square reaching 10 km to each side of the point, and
// returns null when there are none. On equal distances the first one found is kept.
ocean_path_node* ocean_path_graph::find_nearest_node(const vx_vec2& point) const
{
    if (!finite(point))
    {
        return nullptr;
    }
    vx_ring_array<vx_bounds_quadtree<ocean_path_node>::item*> found;
    m_tree.query(found, box_around(point, nearest_half_size));
    ocean_path_node* best = nullptr;
    float best_distance = 0.0f;
    for (auto* item : found)
    {
        const float d = horizontal_distance_squared(*item->data, point);
        if (best == nullptr || d < best_distance)
        {
            best = item->data.get();
            best_distance = d;
        }
    }
    return best;
}

void ocean_path_graph::add_addon_nodes(std::span<const ocean_addon_node> addon_nodes)
{
    // Saved lists may hold many links per node: known links are looked up in a set instead of
    // each node's list, so a long list costs no quadratic scan.
    struct pair_hash
    {
        std::size_t operator()(const std::pair<const void*, const void*>& p) const
        {
            const std::size_t a = std::hash<const void*>{}(p.first);
            return a ^ (std::hash<const void*>{}(p.second) + 0x9e3779b97f4a7c15ull + (a << 6) + (a >> 2));
        }
    };
    std::unordered_set<std::pair<const void*, const void*>, pair_hash> known;
    // Seeded with the links already in the graph, so a repeated call does not add them again.
    for (const ocean_path_node* node : m_nodes)
    {
        for (const ocean_path_link& existing : node->links)
        {
            known.emplace(node, existing.node);
        }
    }
    const auto link_once = [&known](ocean_path_node* from, ocean_path_node* to)
    {
        // The insertion succeeds only for a pair not seen before, so test and registration are one
        // step. Links added in this function must go through here to keep the set complete.
        if (known.emplace(from, to).second)
        {
            const float dx = to->x - from->x;
            const float dz = to->z - from->z;
            from->links.push_back({to, std::sqrt(dx * dx + dz * dz)});
        }
    };
    for (const ocean_addon_node& source : addon_nodes)
    {
        // Add-on nodes less than 10 m apart can end up as one graph node, which then gathers the
        // tags and links of both.
        ocean_path_node* n = find_or_add_node(source.position);
        if (n == nullptr)
        {
            continue;
        }
        n->flags |= 1u;
        n->add_tags(source.tags);
        if (source.links == nullptr)
        {
            continue;
        }
        for (const std::uint32_t index : *source.links)
        {
            // Links are indices into the list passed in; one beyond its end is skipped.
            if (index >= addon_nodes.size())
            {
                continue;
            }
            const ocean_addon_node& target = addon_nodes[index];
            // The target may not have had its own turn yet, so it is made here if needed. Its
            // later turn finds the same node, and add_tags drops the repeated tags.
            ocean_path_node* m = find_or_add_node(target.position);
            if (m == nullptr)
            {
                continue;
            }
            m->flags |= 1u;
            m->add_tags(target.tags);
            link_once(n, m);
            link_once(m, n);
        }
    }
}

// A best-first search ordered by cost so far plus the estimate to the goal. True means a route to
// the goal's node was found; on false, out still receives a fallback, except for coordinates that
// are not finite, where it is untouched. Nothing clears out: search results go in front of points
// it already holds.
bool ocean_path_graph::find_path(const vx_vec2& start, const vx_vec2& goal, vx_ring_array<vx_vec2>& out,
                                 std::span<const vx_string> required,
                                 std::span<const vx_string> excluded) const
{
    if (!finite(start) || !finite(goal))
    {
        return false;
    }
    const ocean_path_node* s = find_nearest_node(start);
    const ocean_path_node* g = find_nearest_node(goal);
    if (s == nullptr || g == nullptr)
    {
        // One step of at most 1000 m toward the goal.
        vx_vec2 d{goal.x - start.x, goal.y - start.y};
        const double length = std::sqrt(static_cast<double>(d.x) * d.x + static_cast<double>(d.y) * d.y);
        // From (0, 0) to (3000, 4000) the length is 5000, so the point written is (600, 800). A
        // goal within 1000 m is itself the point.
        if (length > 1000.0 && std::isfinite(length))
        {
            d = {static_cast<float>(d.x / length * 1000.0), static_cast<float>(d.y / length * 1000.0)};
        }
        out.push_back({start.x + d.x, start.y + d.y});
        return false;
    }
    // Start and goal share their node: no route to walk, that node twice.
    if (s == g)
    {
        out.push_back({s->x, s->z});
        out.push_back({s->x, s->z});
        return false;
    }

    vx_ring_array<search_record> records;
    std::unordered_map<const ocean_path_node*, std::uint32_t> record_of;
    open_heap heap(records);
    // Record 0 is the start, with no parent. The start node is not tested against the tags; only
    // nodes reached over a link are.
    records.push_back({false, 0, s, -1, 0.0f, ocean_path_heuristic(*s, *g)});
    record_of.emplace(s, 0);
    heap.push(0);
    std::uint32_t d = heap.pop();
    bool found = false;
    // The limit bounds the time of one search. Reaching it leaves found false, which leads to the
    // partial route below.
    for (std::uint32_t expansion = 0; expansion < ocean_path_max_expansions && !found; ++expansion)
    {
        records.at(d).closed = true;
        // Refers to the graph node, not to the record, so it stays valid when the record array
        // grows inside the loop.
        const ocean_path_node& node = *records.at(d).node;
        for (std::uint32_t l = 0; l < node.links.size(); ++l)
        {
            const ocean_path_link& link = node.links.at(l);
            const ocean_path_node* n = link.node;
            // This applies to the goal as well: a goal node that fails the tags is never reached
            // and the search falls back to a partial route.
            if (!n->passes_tags(required, excluded))
            {
                continue;
            }
            const float c = records.at(d).cost + link.distance;
            const auto known = record_of.find(n);
            if (known == record_of.end())
            {
                // The index is taken before the append, and the heap push comes last because it
                // reads the new record's key.
                const std::uint32_t index = records.size();
                records.push_back({false, static_cast<std::uint8_t>(l), n, static_cast<std::int32_t>(d), c,
                                   ocean_path_heuristic(*n, *g)});
                record_of.emplace(n, index);
                heap.push(index);
            }
            else
            {
                search_record& r = records.at(known->second);
                // A closed record has left the heap and is not reopened, so decreased is called
                // only for records still waiting in it.
                if (!r.closed && c < r.cost)
                {
                    r.link_index = static_cast<std::uint8_t>(l);
                    r.parent = static_cast<std::int32_t>(d);
                    r.cost = c;
                    // Called after the cost is stored, since the heap compares the stored values.
                    heap.decreased(known->second);
                }
            }
            // The search stops when the goal is first seen as a neighbour, not when it is taken
            // from the heap. The route is therefore not guaranteed to be the shortest, and d is
            // the node just before the goal.
            if (n == g)
            {
                found = true;
                break;
            }
        }
        if (found || heap.empty())
        {
            break;
        }
        d = heap.pop();
    }

    if (!found)
    {
        // Picks the reached node with the smallest estimate to the goal, the earliest on a tie.
        // Record 0 exists from the beginning, so there is a result even if the start has no usable
        // link.
        std::uint32_t e = 0;
        for (std::uint32_t i = 1; i < records.size(); ++i)
        {
            if (records.at(i).heuristic < records.at(e).heuristic)
            {
                e = i;
            }
        }
        // The end node goes in here and again as the first step of the loop, so a partial route
        // ends with the same point twice. Its points are not scattered.
        out.push_front(vx_vec2{records.at(e).node->x, records.at(e).node->z});
        for (std::int32_t r = static_cast<std::int32_t>(e); r >= 0;
             r = records.at(static_cast<std::uint32_t>(r)).parent)
        {
            const search_record& record = records.at(static_cast<std::uint32_t>(r));
            out.push_front(vx_vec2{record.node->x, record.node->z});
        }
        return false;
    }
    out.push_front(vx_vec2{g->x, g->z});
    // Follows the parents from d back to the start. Adding each point at the front turns that into
    // start-to-goal order, and the start's parent of -1 ends the loop.
    for (std::int32_t r = static_cast<std::int32_t>(d); r >= 0;
         r = records.at(static_cast<std::uint32_t>(r)).parent)
    {
        const search_record& record = records.at(static_cast<std::uint32_t>(r));
        const float u = node_scatter(*record.node);
        // Each axis gets its own offset, so a node at (1500, 500) with the default of 40 lands in
        // 1460 to 1540 by 460 to 540. Two identical requests can differ; the goal node's point
        // above is exact.
        const float ox = scatter_offset(u);
        const float oz = scatter_offset(u);
        out.push_front(vx_vec2{record.node->x + ox, record.node->z + oz});
    }
    return true;
}

void c_world_tiles::build_ocean_path_graph(std::span<const ocean_addon_node> addon_nodes)
{
    ocean_paths.add_addon_nodes(addon_nodes);

    // The ranges start at 0, so cell (0, 0) and the ring around it are covered even without tiles.
    // In that case the 9 open cells share 16 corners.
    std::int32_t min_x = 0;
    std::int32_t max_x = 0;
    std::int32_t min_z = 0;
    std::int32_t max_z = 0;
    for (const c_pseudo_data_tile* tile : tiles)
    {
        min_x = tile->x < min_x ? tile->x : min_x;
        max_x = tile->x > max_x ? tile->x : max_x;
        min_z = tile->z < min_z ? tile->z : min_z;
        max_z = tile->z > max_z ? tile->z : max_z;
    }
    // Records lie within -128..127, so the lattice is at most 258 cells a side.
    const auto holds_tile = [this](std::int32_t x, std::int32_t z) {
        return tile_map.find(vx_vec2i{x, z}) != nullptr;
    };
    for (std::int32_t x = min_x - 1; x <= max_x + 1; ++x)
    {
        for (std::int32_t z = min_z - 1; z <= max_z + 1; ++z)
        {
            if (holds_tile(x, z))
            {
                continue;
            }
            // Corners (-, -), (-, +), (+, -), (+, +).
            std::array<ocean_path_node*, 4> corner{};
            for (std::uint32_t k = 0; k < 4; ++k)
            {
                const std::int32_t sx = k < 2 ? -1 : 1;
                const std::int32_t sz = (k & 1u) == 0 ? -1 : 1;
                // Cell 3 has its corners at 2500 and 3500. Neighbouring cells compute the same
                // coordinates, so they share nodes through the lookup instead of making copies.
                const vx_vec2 at{static_cast<float>(1000 * x + 500 * sx),
                                 static_cast<float>(1000 * z + 500 * sz)};
                // Tiles on both sides of the corner pinch the water there, so no node is made. The
                // cell diagonally opposite sees the same two tiles and does not make one either;
                // only a node that is already in the graph, such as an add-on node, is used.
                if (holds_tile(x + sx, z) && holds_tile(x, z + sz))
                {
                    corner[k] = ocean_paths.find_node(at);
                }
                else
                {
                    corner[k] = ocean_paths.find_or_add_node(at);
                    if (corner[k] == nullptr)
                    {
                        continue;
                    }
                    // A lattice corner takes the tag once from each of its (at most 4) cells and
                    // links to at most 8 corners: sized for that, not the arrays' first growth.
                    if (corner[k]->tags.capacity() == 0)
                    {
                        corner[k]->tags.set_capacity(4);
                    }
                    if (corner[k]->links.capacity() == 0)
                    {
                        corner[k]->links.set_capacity(8);
                    }
                    corner[k]->tags.push_back(vx_string(ocean_path_tag));
                }
            }
            constexpr std::array<std::array<std::uint32_t, 2>, 6> pairs{
                {{0, 1}, {0, 2}, {1, 3}, {2, 3}, {0, 3}, {1, 2}}};
            // The first four pairs are the sides of the cell, 1000 m long, and the last two its
            // diagonals, about 1414 m. A side between two open cells comes up twice, and link
            // drops the repeat.
            for (const auto& pair : pairs)
            {
                ocean_path_node::link(corner[pair[0]], corner[pair[1]]);
                ocean_path_node::link(corner[pair[1]], corner[pair[0]]);
            }
        }
    }
}

// Keeps copies of the add-on nodes for a later build, because their link lists are only pointed to
// and may be gone by then. A new plan replaces one not built yet. An empty list is still a plan
// and gets the lattice built.
void c_world_tiles::plan_ocean_path_graph(std::span<const ocean_addon_node> addon_nodes)
{
    std::vector<planned_ocean_node> kept;
    kept.reserve(addon_nodes.size());
    for (const ocean_addon_node& node : addon_nodes)
    {
        planned_ocean_node& copy = kept.emplace_back();
        copy.position = node.position;
        if (node.links != nullptr)
        {
            for (const std::uint32_t link : *node.links)
                copy.links.push_back(link);
        }
        copy.tags = std::string(node.tags);
    }
    planned_ocean_nodes = std::move(kept);
}

ocean_path_graph& c_world_tiles::built_ocean_paths()
{
    if (planned_ocean_nodes)
    {
        // Moved out and reset before building, so each plan is built once; a moved-from optional
        // would still test as set. The tiles are read now, not when the plan was made, so they
        // must be in place by the first request.
        std::vector<planned_ocean_node> kept = std::move(*planned_ocean_nodes);
        planned_ocean_nodes.reset();
        std::vector<ocean_addon_node> nodes;
        nodes.reserve(kept.size());
        // These entries point at the links inside kept, which has to stay unchanged until the
        // build returns.
        for (const planned_ocean_node& node : kept)
            nodes.push_back({node.position, &node.links, node.tags});
        build_ocean_path_graph(nodes);
    }
    return ocean_paths;
}

// Not const, because the first call after a plan builds the graph and bears the cost of that.
bool c_world_tiles::find_ocean_path(const vx_vec2& start, const vx_vec2& goal, vx_ring_array<vx_vec2>& out,
                                    std::span<const vx_string> required, std::span<const vx_string> excluded)
{
    return built_ocean_paths().find_path(start, goal, out, required, excluded);
}
