#pragma once

#include <cstddef>
#include <new>

// Memory blocks of one size, given back and taken again without the general allocator. Completion
// reads the statement around the caret after every typed letter: hundreds of components of a few
// sizes are made and freed each time, more than the allocator's per-thread cache holds, so each would
// otherwise walk its bins. Each thread keeps the blocks freed on it (up to a bound) for its next ones;
// no lock is taken, and a block freed on another thread than it was taken on simply joins that
// thread's blocks. A thread's kept blocks are freed when it ends.
template <std::size_t Size> class SQLRecycledBlocks
{
public:
    static void *take()
    {
        Kept &kept = keptHere();
        if (Block *block = kept.first) {
            kept.first = block->next;
            --kept.count;
            return block;
        }
        return ::operator new(BlockSize);
    }

    static void giveBack(void *memory)
    {
        Kept &kept = keptHere();
        if (kept.closed || kept.count >= MaxKept) {
            ::operator delete(memory, BlockSize);
            return;
        }
        if (!kept.drainsAtExit) {
            kept.drainsAtExit = true;
            thread_local Drain drain;
            (void)drain;
        }
        auto *block = static_cast<Block *>(memory);
        block->next = kept.first;
        kept.first = block;
        ++kept.count;
    }

private:
    struct Block {
        Block *next;
    };
    static constexpr std::size_t BlockSize = Size < sizeof(Block) ? sizeof(Block) : Size;
    // Enough for the statements completion reads; beyond it blocks go back to the allocator.
    static constexpr std::size_t MaxKept = 4096;

    // Trivially destructible, so it stays usable after the thread's destructors ran: a component freed
    // by a later destructor then goes straight back to the allocator.
    struct Kept {
        Block *first;
        std::size_t count;
        bool drainsAtExit;
        bool closed;
    };
    // Frees the kept blocks when the thread ends.
    struct Drain {
        Drain() = default;
        Drain(const Drain &) = delete;
        Drain &operator=(const Drain &) = delete;
        ~Drain()
        {
            Kept &kept = keptHere();
            kept.closed = true;
            while (Block *block = kept.first) {
                kept.first = block->next;
                ::operator delete(block, BlockSize);
            }
            kept.count = 0;
        }
    };

    static Kept &keptHere()
    {
        constinit thread_local Kept kept{};
        return kept;
    }
};

// An allocator for std::allocate_shared that takes single objects (with their shared count) from the
// recycled blocks of their size.
template <typename T> struct SQLRecyclingAllocator {
    using value_type = T;

    SQLRecyclingAllocator() = default;
    template <typename U> SQLRecyclingAllocator(const SQLRecyclingAllocator<U> &) {}

    T *allocate(std::size_t count)
    {
        static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__,
                      "recycled blocks have the default alignment");
        if (count == 1)
            return static_cast<T *>(SQLRecycledBlocks<sizeof(T)>::take());
        return static_cast<T *>(::operator new(count * sizeof(T)));
    }
    void deallocate(T *memory, std::size_t count)
    {
        if (count == 1)
            SQLRecycledBlocks<sizeof(T)>::giveBack(memory);
        else
            ::operator delete(memory, count * sizeof(T));
    }
    template <typename U> bool operator==(const SQLRecyclingAllocator<U> &) const { return true; }
};
