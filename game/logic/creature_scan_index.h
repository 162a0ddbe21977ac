#pragma once
// creature_scan_index: the records of the registry's id-sorted list by where they stand, for the
// perception scans of one creature pass (creature_logic::tick_creatures). A scan asks for the
// records that may lie within its reach and visits them in the list's order, as its walk of every
// record would: a record farther off changes nothing in a scan.
//
// The index is a grid of square cells over the horizontal plane (x, z): a hash table from cell to
// its records' list indices, ascending. It is built from the positions at the first query of a pass
// and serves until the pass ends, the list changes (c_object_registry::records_revision) or
// invalidate() is called; the creature step invalidates it after each call into the world that
// may move records. A record whose position is not finite is left out (a scan skips it); one
// beyond the grid's range is in every answer. Building costs a few walks of every record, so a
// pass with few scans left walks instead.

#include "engine/core/math/vx_vec_types.h"

#include <cstdint>
#include <span>
#include <vector>

class c_object_record;
class c_object_registry;
template <typename T>
class vx_ring_array;

class creature_scan_index
{
public:
    // Edge of a cell (metres).
    static constexpr double cell_size = 16.0;
    // Below this many records a query walks them all.
    static constexpr std::uint32_t least_records = 64;
    // The index is built only for at least this many scans still to come in the pass.
    static constexpr std::uint32_t least_scans = 3;
    // A pass builds the index at most this often; later queries walk every record.
    static constexpr std::uint32_t builds_per_pass = 4;

    // Queries are served between its construction and its end; `scans` is how many the pass asks.
    class pass
    {
    public:
        pass(creature_scan_index& index, std::uint32_t scans);
        ~pass();
        pass(const pass&) = delete;
        pass& operator=(const pass&) = delete;

    private:
        creature_scan_index& m_index;
    };

    // Records may have moved: the next query builds the index again.
    void invalidate() { m_is_built = false; }
    // One scan's query within a pass: the list indices, ascending, of every record of the registry
    // that may lie within sqrt(reach_squared) of the centre (with others farther off), into
    // candidates(). False, when the caller walks every record instead: outside a pass, few records
    // or scans left, a centre or reach that is not finite, a reach over more cells than records,
    // or the pass's builds used up.
    [[nodiscard]] bool gather(const c_object_registry& registry, const vx_vec3d& centre,
                              double reach_squared);
    [[nodiscard]] std::span<const std::uint32_t> candidates() const { return m_candidates; }

private:
    [[nodiscard]] bool is_current(const c_object_registry& registry) const;
    void build(const c_object_registry& registry);
    // The cell of every record with a finite place in the grid (m_entry_*, counted in
    // m_cell_starts), or its place among the outside ones.
    void collect(const vx_ring_array<c_object_record*>& records);
    // The entries' list indices into m_cell_records, by cell and ascending, and the cells' starts.
    void group_by_cell();
    // The cell's number in the table, added when `add` and new; cell_none when absent.
    std::uint32_t find_cell(std::uint64_t key, bool add);
    // Marks the records of the cells from `first` to `last` (columns) of the row.
    void mark_row(std::int64_t row, std::int64_t first, std::int64_t last);
    // The marked list indices into m_candidates, ascending, clearing the marks.
    void take_marked();

    // The hash table of the cells: each slot a cell's key and number, or 0.
    std::vector<std::uint64_t> m_slots;
    // The records of the grid in the list's order: their list indices and cell numbers.
    std::vector<std::uint32_t> m_entry_records;
    std::vector<std::uint32_t> m_entry_cells;
    // Cell c's list indices are m_cell_records[m_cell_starts[c] .. m_cell_starts[c + 1]).
    std::vector<std::uint32_t> m_cell_starts;
    std::vector<std::uint32_t> m_cell_records;
    // List indices of records beyond the grid's range, ascending.
    std::vector<std::uint32_t> m_outside;
    // One bit a list index, set for the candidates of the query under way.
    std::vector<std::uint64_t> m_marks;
    std::vector<std::uint32_t> m_candidates;
    const c_object_registry* m_registry = nullptr;
    std::uint64_t m_revision = 0;
    std::uint32_t m_record_count = 0;
    std::uint32_t m_scans_left = 0;
    std::uint32_t m_builds = 0;
    bool m_in_pass = false;
    bool m_is_built = false;
};
