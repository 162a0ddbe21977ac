#pragma once
// vx_ring_array<T>: the engine's growable sequence. Elements live by value in one
// 16-byte-aligned block used as a ring, so both ends take adds and removals in constant
// time; element i is in slot (head + i) mod capacity. Not synchronised.
//
// Block rules (counts are unsigned 32-bit):
// - grow: an add to a full array makes the block max(2 * capacity, 32) slots;
// - shrink: a removal that empties the array releases the block; otherwise, when
//   count < capacity / 2 and capacity > 32, the block is halved;
// - a new block holds the elements in order from slot 0 (head 0).
// Adds, reallocations and erase shifts invalidate iterators and element references.
//
// What the array owns of its elements is up to the element type: values and
// vx_owned_ptr elements are destroyed with the array (an owning list), vx_shared_ptr
// elements are released, raw pointers are only references.

#include "engine/core/memory.h"
#include "engine/core/random.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_shared_ptr.h"

#include <algorithm>
#include <cassert>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <utility>

// A comparator's answer for an ordered pair (first, second).
enum class e_sort_compare_result : std::uint32_t
{
    before = 0, // first sorts before second
    after = 1,  // first sorts after second
    equal = 2,
};

// A comparator over two elements (first, second). Contract: an element compared with
// itself is `equal`, and the answers are consistent and transitive.
template <typename F, typename T>
concept vx_sort_comparator = std::copy_constructible<F> &&
    std::same_as<std::invoke_result_t<F&, const T&, const T&>, e_sort_compare_result>;

// An entry of a list kept in ascending key order (insert_sorted_by_key).
struct vx_key_value
{
    std::uint32_t key = 0;
    std::uint32_t value = 0;
};

// Forward iterator by position. An end iterator keeps the count it was made with.
template <typename Array>
class vx_ring_array_iterator
{
public:
    using value_type = typename std::remove_const_t<Array>::value_type;
    using difference_type = std::ptrdiff_t;
    using reference = std::conditional_t<std::is_const_v<Array>, const value_type&, value_type&>;

    vx_ring_array_iterator() = default;
    vx_ring_array_iterator(Array* array, std::uint32_t index) : m_array(array), m_index(index) {}

    reference operator*() const { return m_array->at(m_index); }
    auto* operator->() const { return &m_array->at(m_index); }
    vx_ring_array_iterator& operator++()
    {
        ++m_index;
        return *this;
    }
    vx_ring_array_iterator operator++(int)
    {
        vx_ring_array_iterator old = *this;
        ++m_index;
        return old;
    }
    bool operator==(const vx_ring_array_iterator&) const = default;

private:
    Array* m_array = nullptr;
    std::uint32_t m_index = 0;
};

// Whether vx_ring_array<T> may be copied. A type that holds a ring array of itself declares its
// own copy and specialises this to true before its definition: the question would otherwise be
// asked of a type that is not complete yet, which clang refuses.
template <typename T>
inline constexpr bool vx_ring_array_copyable = std::copy_constructible<T>;

// Element types that move between blocks as their bytes: a moved-from owned pointer or handle
// holds null and its destructor does nothing, so moving then destroying the source is a copy of
// the bytes. One copy instead of a move and a destructor call per element, and no per-type
// instantiation of the standard algorithms for the many lists of owned objects.
template <typename T>
inline constexpr bool vx_ring_array_bytewise_relocation =
    std::is_trivially_copyable_v<T> || is_vx_owned_ptr<T> || is_vx_shared_ptr<T>;

// The part of vx_ring_array that does not depend on the element type (the block's counts, slot
// arithmetic, releasing the block): compiled once per translation unit rather than once per
// element type.
class vx_ring_array_base
{
public:
    [[nodiscard]] std::uint32_t size() const { return m_count; }
    [[nodiscard]] bool empty() const { return m_count == 0; }
    [[nodiscard]] std::uint32_t capacity() const { return m_capacity; }
    [[nodiscard]] std::uint32_t head() const { return m_head; }

protected:
    vx_ring_array_base() = default;
    ~vx_ring_array_base() = default;
    vx_ring_array_base(const vx_ring_array_base&) = delete;
    vx_ring_array_base& operator=(const vx_ring_array_base&) = delete;

    void swap_base(vx_ring_array_base& other) noexcept
    {
        std::swap(m_block, other.m_block);
        std::swap(m_capacity, other.m_capacity);
        std::swap(m_head, other.m_head);
        std::swap(m_count, other.m_count);
    }

    [[nodiscard]] std::uint32_t slot(std::uint32_t i) const
    {
        const std::uint32_t s = m_head + i;
        return s >= m_capacity ? s - m_capacity : s;
    }
    // The slot of element i, which must exist.
    [[nodiscard]] std::uint32_t element_slot(std::uint32_t i) const
    {
        assert(i < m_count);
        return slot(i);
    }

    [[nodiscard]] std::uint32_t grown_capacity() const { return std::max(2 * m_capacity, 32u); }

    void release_block() noexcept
    {
        block_free(m_block);
        m_block = nullptr;
        m_capacity = 0;
        m_head = 0;
        m_count = 0;
    }

    void* m_block = nullptr;
    std::uint32_t m_capacity = 0;
    std::uint32_t m_head = 0;
    std::uint32_t m_count = 0;
};

template <typename T>
class vx_ring_array : public vx_ring_array_base
{
public:
    using value_type = T;
    using iterator = vx_ring_array_iterator<vx_ring_array>;
    using const_iterator = vx_ring_array_iterator<const vx_ring_array>;

    vx_ring_array() = default;
    // A copy has the source's capacity and its elements in order from slot 0.
    // An element copy that throws leaves nothing behind: the array is already constructed,
    // so its destructor takes back the copies made so far.
    vx_ring_array(const vx_ring_array& other) requires vx_ring_array_copyable<T> : vx_ring_array()
    {
        if (other.m_capacity != 0)
        {
            m_block = block_alloc_array<T>(other.m_capacity);
            m_capacity = other.m_capacity;
            for (const T& element : other)
            {
                std::construct_at(data() + m_count, element);
                ++m_count;
            }
        }
    }
    vx_ring_array(vx_ring_array&& other) noexcept { swap(other); }
    vx_ring_array& operator=(const vx_ring_array& other) requires vx_ring_array_copyable<T>
    {
        vx_ring_array copy(other);
        swap(copy);
        return *this;
    }
    vx_ring_array& operator=(vx_ring_array&& other) noexcept
    {
        vx_ring_array taken(std::move(other));
        swap(taken);
        return *this;
    }
    ~vx_ring_array() { destroy(); }

    void swap(vx_ring_array& other) noexcept { swap_base(other); }

    [[nodiscard]] T& at(std::uint32_t i) { return data()[element_slot(i)]; }
    [[nodiscard]] const T& at(std::uint32_t i) const { return data()[element_slot(i)]; }
    [[nodiscard]] T& back() { return at(m_count - 1); }
    [[nodiscard]] const T& back() const { return at(m_count - 1); }

    // True when an element equals `value` (a scan from the front).
    [[nodiscard]] bool contains(const T& value) const requires std::equality_comparable<T>
    {
        return std::find(begin(), end(), value) != end();
    }

    [[nodiscard]] iterator begin() { return {this, 0}; }
    [[nodiscard]] iterator end() { return {this, m_count}; }
    [[nodiscard]] const_iterator begin() const { return {this, 0}; }
    [[nodiscard]] const_iterator end() const { return {this, m_count}; }

    // Makes the block exactly n slots (n >= size()); 0 releases it.
    void set_capacity(std::uint32_t n)
    {
        assert(n >= m_count);
        if (n == m_capacity)
        {
            return;
        }
        if (n == 0)
        {
            release_block();
            return;
        }
        adopt_block(block_alloc_array<T>(n), n);
    }

    T& push_back(T value) { return emplace_back(std::move(value)); }

    // Constructs the new last element from `args` (no arguments: the type's defaults).
    template <typename... Args>
    T& emplace_back(Args&&... args)
    {
        T* element;
        if (m_count < m_capacity)
        {
            element = std::construct_at(data() + slot(m_count), std::forward<Args>(args)...);
        }
        else
        {
            // The new element is made before the old ones move: `args` may refer to them.
            const std::uint32_t capacity = grown_capacity();
            pending_block block(capacity);
            element = std::construct_at(block.get() + m_count, std::forward<Args>(args)...);
            adopt_block(block.release(), capacity);
        }
        ++m_count;
        return *element;
    }

    // Constructs a new first element from `args` (no arguments: the type's defaults).
    template <typename... Args>
    T& push_front(Args&&... args)
    {
        T* element;
        if (m_count < m_capacity)
        {
            const std::uint32_t head = m_head == 0 ? m_capacity - 1 : m_head - 1;
            element = std::construct_at(data() + head, std::forward<Args>(args)...);
            m_head = head;
        }
        else
        {
            const std::uint32_t capacity = grown_capacity();
            pending_block block(capacity);
            element = std::construct_at(block.get() + capacity - 1, std::forward<Args>(args)...);
            adopt_block(block.release(), capacity);
            m_head = capacity - 1;
        }
        ++m_count;
        return *element;
    }

    // Removes the first element and gives it to the caller (an owned pointer that the
    // caller drops deletes its object).
    T pop_front()
    {
        assert(m_count > 0);
        T& first = data()[m_head];
        T removed(std::move(first));
        std::destroy_at(&first);
        m_head = m_head + 1 == m_capacity ? 0 : m_head + 1;
        --m_count;
        shrink();
        return removed;
    }

    void pop_back()
    {
        assert(m_count > 0);
        std::destroy_at(&back());
        --m_count;
        shrink();
    }

    // pop_front and pop_back that keep the block however few are left, for lists refilled all the
    // time.
    void pop_front_keeping_storage() noexcept
    {
        assert(m_count > 0);
        std::destroy_at(&data()[m_head]);
        m_head = m_head + 1 == m_capacity ? 0 : m_head + 1;
        --m_count;
        if (m_count == 0)
        {
            m_head = 0;
        }
    }
    void pop_back_keeping_storage() noexcept
    {
        assert(m_count > 0);
        std::destroy_at(&back());
        --m_count;
        if (m_count == 0)
        {
            m_head = 0;
        }
    }

    // Removes element i keeping the order of the rest and gives it to the caller. The
    // elements behind it move one position down; the front stays where it is.
    T erase_at(std::uint32_t i)
    {
        assert(i < m_count);
        T removed(std::move(at(i)));
        for (std::uint32_t j = i; j + 1 < m_count; ++j)
        {
            at(j) = std::move(at(j + 1));
        }
        pop_back();
        return removed;
    }

    // Removes element i; the last element takes its place.
    void erase_swap_last(std::uint32_t i)
    {
        assert(i < m_count);
        swap_elements(i, m_count - 1);
        pop_back();
    }

    // A set of object pointers in ascending address order: inserts p at its place
    // unless it is already present.
    void insert_sorted(T p) requires std::is_pointer_v<T>
    {
        // First position whose address is not below p's.
        std::uint32_t lo = 0;
        std::uint32_t hi = m_count;
        while (lo < hi)
        {
            const std::uint32_t mid = lo + (hi - lo) / 2;
            if (address(at(mid)) < address(p))
            {
                lo = mid + 1;
            }
            else
            {
                hi = mid;
            }
        }
        if (lo < m_count && at(lo) == p)
        {
            return;
        }
        push_back(p);
        move_last_to(lo);
    }

    // A list in ascending key order: inserts the pair behind every pair whose key is not
    // larger, so equal keys keep the order they came in. Gives the value back.
    std::uint32_t insert_sorted_by_key(std::uint32_t key,
                                       std::uint32_t value) requires std::same_as<T, vx_key_value>
    {
        // First position whose key is larger.
        std::uint32_t lo = 0;
        std::uint32_t hi = m_count;
        while (lo < hi)
        {
            const std::uint32_t mid = lo + (hi - lo) / 2;
            if (at(mid).key > key)
            {
                hi = mid;
            }
            else
            {
                lo = mid + 1;
            }
        }
        push_back({key, value});
        move_last_to(lo);
        return value;
    }

    // Releases the block without visiting the elements: for elements that need no
    // destruction (raw pointers that only refer to their objects, plain values).
    void free_storage() noexcept requires std::is_trivially_destructible_v<T> { release_block(); }
    std::uint32_t free_storage_and_zero() noexcept requires std::is_trivially_destructible_v<T>
    {
        release_block();
        return 0;
    }

    // Destroys the elements in order and releases the block; the array stays usable.
    void destroy() noexcept
    {
        for (std::uint32_t i = 0; i < m_count; ++i)
        {
            std::destroy_at(&at(i));
        }
        release_block();
    }
    // Destroys the elements in order and keeps the block, so that a list refilled every tick
    // allocates only when it outgrows its largest fill.
    void clear_keeping_storage() noexcept
    {
        for (std::uint32_t i = 0; i < m_count; ++i)
        {
            std::destroy_at(&at(i));
        }
        m_head = 0;
        m_count = 0;
    }
    // Teardown of a list of owned pointers: deletes every held object in order.
    void delete_all() noexcept requires is_vx_owned_ptr<T> { destroy(); }
    // Teardown of a list of shared handles: releases every handle in order.
    void release_all() noexcept requires is_vx_shared_ptr<T> { destroy(); }

    // Quicksort with random pivots drawn from the calling thread's generator (each
    // partition draws one value). Not stable. Fewer than two elements: no comparison.
    template <vx_sort_comparator<T> Compare>
    void sort(Compare compare)
    {
        if (m_count >= 2)
        {
            sort_range(compare, 0, m_count - 1);
        }
    }

    // Sorts positions lo..hi inclusive; the lower part first.
    template <vx_sort_comparator<T> Compare>
    void sort_range(Compare compare, std::uint32_t lo, std::uint32_t hi)
    {
        if (m_count < 2 || lo >= hi)
        {
            return;
        }
        const std::uint32_t split = sort_partition(compare, lo, hi);
        sort_range(compare, lo, split);
        sort_range(compare, split + 1, hi);
    }

    // Moves a randomly drawn pivot to lo, then scans; gives the split position.
    template <vx_sort_comparator<T> Compare>
    std::uint32_t sort_partition(Compare compare, std::uint32_t lo, std::uint32_t hi)
    {
        const std::uint32_t pivot = lo + random_next() % (hi + 1 - lo);
        swap_elements(pivot, lo);
        return sort_scan(compare, lo, hi);
    }

    // Two-sided scan over lo..hi against the element at lo. Gives s with lo <= s < hi
    // (when lo < hi) such that lo..s sort before or equal to s + 1..hi.
    template <vx_sort_comparator<T> Compare>
    std::uint32_t sort_scan(Compare compare, std::uint32_t lo, std::uint32_t hi)
    {
        std::uint32_t i = lo - 1;
        std::uint32_t j = hi + 1;
        for (;;)
        {
            do
            {
                ++i;
            } while (compare(at(i), at(lo)) == e_sort_compare_result::before);
            do
            {
                --j;
            } while (compare(at(j), at(lo)) == e_sort_compare_result::after);
            if (i >= j)
            {
                return j;
            }
            swap_elements(i, j);
        }
    }

    // Binary min-heap by key(element), root at position 0, children of p at 2p + 1 and
    // 2p + 2. Heap lists add and remove only at the back, so their head stays 0.
    template <typename Key>
    void heap_push(T element, Key key)
    {
        push_back(std::move(element));
        std::uint32_t child = m_count - 1;
        while (child > 0)
        {
            const std::uint32_t parent = (child - 1) / 2;
            if (!(key(at(parent)) > key(at(child))))
            {
                break;
            }
            swap_elements(parent, child);
            child = parent;
        }
    }

    // Removes and gives the element with the smallest key; the list must not be empty.
    // Between children of equal key the right one moves up.
    template <typename Key>
    T heap_pop(Key key)
    {
        assert(m_count > 0);
        swap_elements(0, m_count - 1);
        T result(std::move(back()));
        pop_back();
        std::uint32_t d = 0;
        for (;;)
        {
            const std::uint32_t left = 2 * d + 1;
            const std::uint32_t right = left + 1;
            if (right < m_count)
            {
                const std::uint32_t child = key(at(left)) < key(at(right)) ? left : right;
                if (!(key(at(d)) > key(at(child))))
                {
                    break;
                }
                swap_elements(d, child);
                d = child;
            }
            else
            {
                if (left < m_count && key(at(d)) > key(at(left)))
                {
                    swap_elements(d, left);
                }
                break;
            }
        }
        return result;
    }

    // One pass of the repair after an element's key was lowered; false when it
    // exchanged two elements. The caller repeats heap_fix(0, 1) until it gives true,
    // then heap_fix(0, 2) likewise; each pass moves the element up one level.
    template <typename Key>
    bool heap_fix(std::int32_t parent, std::int32_t child, Key key)
    {
        const auto p = static_cast<std::uint32_t>(parent);
        const auto c = static_cast<std::uint32_t>(child);
        if (p >= m_count || c >= m_count)
        {
            return true;
        }
        if (key(at(p)) > key(at(c)))
        {
            swap_elements(p, c);
            return false;
        }
        for (const std::int32_t grandchild : {2 * child + 1, 2 * child + 2})
        {
            if (static_cast<std::uint32_t>(grandchild) >= m_count)
            {
                continue;
            }
            while (!heap_fix(child, grandchild, key))
            {
                if (key(at(p)) > key(at(c)))
                {
                    swap_elements(p, c);
                    return false;
                }
            }
        }
        return true;
    }

    // A hint to bring the first `lines` cache lines of elements from the head near (none when
    // empty); nothing is read.
    void prefetch_front(std::uint32_t lines = 1) const
    {
        if (m_count == 0)
            return;
        constexpr std::size_t line = 64;
        const char* first = reinterpret_cast<const char*>(data() + m_head);
        // Offsets, not pointers, run to the end of the block.
        const std::size_t room = std::size_t{m_capacity - m_head} * sizeof(T);
        for (std::size_t offset = 0; offset < std::size_t{lines} * line && offset < room; offset += line)
            __builtin_prefetch(first + offset);
    }

private:
    [[nodiscard]] T* data() const { return static_cast<T*>(m_block); }

    void swap_elements(std::uint32_t a, std::uint32_t b)
    {
        if (a != b)
        {
            using std::swap;
            swap(at(a), at(b));
        }
    }

    // Moves the last element to position `to`; the elements from `to` on move one position
    // up, in runs of neighbouring slots.
    void move_last_to(std::uint32_t to)
    {
        std::uint32_t j = m_count - 1;
        if (to >= j)
        {
            return;
        }
        T moving(std::move(at(j)));
        while (j > to)
        {
            const std::uint32_t s = slot(j);
            if (s == 0)
            {
                data()[0] = std::move(data()[m_capacity - 1]);
                --j;
                continue;
            }
            const std::uint32_t run = std::min(j - to, s);
            std::move_backward(data() + s - run, data() + s, data() + s + 1);
            j -= run;
        }
        at(to) = std::move(moving);
    }

    static std::uintptr_t address(T p) requires std::is_pointer_v<T>
    {
        return reinterpret_cast<std::uintptr_t>(p);
    }

    // Moves the elements in order to slots 0.. of `block` and makes it the array's block.
    void adopt_block(T* block, std::uint32_t capacity) noexcept
    {
        if (m_count > 0)
        {
            const std::uint32_t first = std::min(m_count, m_capacity - m_head);
            relocate(data() + m_head, first, block);
            relocate(data(), m_count - first, block + first);
        }
        block_free(m_block);
        m_block = block;
        m_capacity = capacity;
        m_head = 0;
    }

    // A block taken for growth, freed unless the array adopts it.
    class pending_block
    {
    public:
        explicit pending_block(std::uint32_t capacity) : m_block(block_alloc_array<T>(capacity)) {}
        ~pending_block() { block_free(m_block); }
        pending_block(const pending_block&) = delete;
        pending_block& operator=(const pending_block&) = delete;
        [[nodiscard]] T* get() const { return m_block; }
        [[nodiscard]] T* release() { return std::exchange(m_block, nullptr); }

    private:
        T* m_block;
    };

    // Elements move between blocks without a way back, so their moves must not throw.
    static void relocate(T* from, std::uint32_t n, T* to) noexcept
    {
        static_assert(std::is_nothrow_move_constructible_v<T>,
                      "ring array elements move between blocks and must not throw while moving");
        if constexpr (vx_ring_array_bytewise_relocation<T>)
        {
            if (n != 0)
            {
                std::memcpy(static_cast<void*>(to), static_cast<const void*>(from),
                            std::size_t{n} * sizeof(T));
            }
        }
        else
        {
            std::uninitialized_move_n(from, n, to);
            std::destroy_n(from, n);
        }
    }

    void shrink()
    {
        if (m_count == 0)
        {
            release_block();
        }
        else if (m_count < m_capacity / 2 && m_capacity > 32)
        {
            set_capacity(m_capacity / 2);
        }
    }
};
