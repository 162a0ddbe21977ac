#pragma once
// Fixed-size slots handed out from blocks of 32 and released all at once.
// Slot addresses stay valid until clear; there is no release of a single slot.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

template <typename T>
class vx_slot_pool
{
public:
    static constexpr std::uint32_t slots_per_block = 32;
    static constexpr std::uint32_t table_step = 32;

    vx_slot_pool() = default;
    ~vx_slot_pool() { clear(); }

    vx_slot_pool(const vx_slot_pool&) = delete;
    vx_slot_pool& operator=(const vx_slot_pool&) = delete;

    vx_slot_pool(vx_slot_pool&& other) noexcept
        : blocks_(std::move(other.blocks_)), table_capacity_(std::exchange(other.table_capacity_, 0)),
          block_count_(std::exchange(other.block_count_, 0)), live_(std::exchange(other.live_, 0)),
          first_open_(std::exchange(other.first_open_, 0))
    {
    }
    vx_slot_pool& operator=(vx_slot_pool&& other) noexcept
    {
        if (this != &other)
        {
            clear();
            blocks_ = std::move(other.blocks_);
            table_capacity_ = std::exchange(other.table_capacity_, 0);
            block_count_ = std::exchange(other.block_count_, 0);
            live_ = std::exchange(other.live_, 0);
            first_open_ = std::exchange(other.first_open_, 0);
        }
        return *this;
    }

    // Constructs a T in the first free slot (first fit over the blocks in table order) and returns it.
    // A new block is added when every block is full.
    template <typename... Args>
    T* allocate(Args&&... args)
    {
        // Slots are never released singly, so every block before the first open one stays full.
        for (std::uint32_t b = first_open_; b < block_count_; ++b)
        {
            block& blk = *blocks_[b];
            if (blk.mask == ~std::uint32_t{0})
            {
                first_open_ = b + 1;
                continue;
            }
            const auto j = static_cast<std::uint32_t>(std::countr_one(blk.mask));
            T* slot = ::new (blk.slot_address(j)) T(std::forward<Args>(args)...);
            blk.mask |= std::uint32_t{1} << j;
            ++live_;
            return slot;
        }

        if (!blocks_)
        {
            blocks_ = std::make_unique<std::unique_ptr<block>[]>(table_step);
            table_capacity_ = table_step;
        }
        else if (block_count_ % table_step == 0 && block_count_ == table_capacity_)
        {
            auto grown = std::make_unique<std::unique_ptr<block>[]>(block_count_ + table_step);
            for (std::uint32_t b = 0; b < block_count_; ++b)
                grown[b] = std::move(blocks_[b]);
            blocks_ = std::move(grown);
            table_capacity_ = block_count_ + table_step;
        }

        auto fresh = std::make_unique<block>();
        T* slot = ::new (fresh->slot_address(0)) T(std::forward<Args>(args)...);
        fresh->mask = 1;
        blocks_[block_count_] = std::move(fresh);
        first_open_ = block_count_;
        ++block_count_;
        ++live_;
        return slot;
    }

    // Destroys every slot handed out, releases every block and the table.
    void clear()
    {
        for (std::uint32_t b = 0; b < block_count_; ++b)
        {
            block& blk = *blocks_[b];
            for (std::uint32_t bits = blk.mask; bits != 0; bits &= bits - 1)
            {
                const auto j = static_cast<std::uint32_t>(std::countr_zero(bits));
                std::destroy_at(std::launder(reinterpret_cast<T*>(blk.slot_address(j))));
                --live_;
            }
            blk.mask = 0;
            blocks_[b].reset();
        }
        block_count_ = 0;
        first_open_ = 0;
        blocks_.reset();
        table_capacity_ = 0;
    }

    std::uint32_t block_count() const { return block_count_; }
    std::uint32_t live() const { return live_; }
    // Entries of the block table (a multiple of 32; 0 without a table).
    std::uint32_t table_capacity() const { return table_capacity_; }

private:
    static constexpr std::size_t slot_align = alignof(T) > 16 ? alignof(T) : 16;

    struct alignas(slot_align) block
    {
        std::uint32_t mask = 0;
        alignas(T) std::byte storage[slots_per_block * sizeof(T)];

        void* slot_address(std::uint32_t j) { return storage + std::size_t{j} * sizeof(T); }
    };

    std::unique_ptr<std::unique_ptr<block>[]> blocks_;
    std::uint32_t table_capacity_ = 0;
    std::uint32_t block_count_ = 0;
    std::uint32_t live_ = 0;
    std::uint32_t first_open_ = 0;
};
