#pragma once
// The allocator of the row store: blocks for long texts and for the cell arrays of rows, carved
// from 1 MiB chunks. A released block goes on the free list of its size class and is handed out
// again, so a list whose texts keep changing does not grow. clear() drops every chunk at once,
// which is what lets a list of a million rows be cleared without visiting its rows.
//
// Size classes: multiples of 8 bytes up to 256 (a text of n units wastes at most 6 bytes), then
// powers of two up to 64 KiB; larger blocks are allocated on their own and tracked. Blocks are
// aligned to 8 bytes. Not thread-safe.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace zt::detail {

class BlockPool {
  public:
    BlockPool() = default;
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    // A block of at least `bytes` bytes (bytes > 0). (The common case, a small block from its
    // free list or the current chunk, is inline: a fill asks for a few blocks a row.)
    void* allocate(size_t bytes) {
        assert(bytes > 0 && "empty blocks are never asked for");
        if (bytes <= 256) {
            const auto cls = static_cast<int>((bytes + 7) / 8) - 1;
            if (FreeBlock* f = free_[cls]) {
                free_[cls] = f->next;
                return f;
            }
            const size_t size = static_cast<size_t>(cls + 1) * 8;
            if (static_cast<size_t>(end_ - cursor_) >= size) {
                void* p = cursor_;
                cursor_ += size;
                return p;
            }
        }
        return allocateSlow(bytes);
    }
    // Gives back a block that allocate(bytes) returned, with the same `bytes`.
    void release(void* block, size_t bytes);
    // Every block becomes invalid; the memory goes back to the system.
    void clear();
    // Bytes taken from the system.
    size_t reservedBytes() const { return reserved_; }

  private:
    void* allocateSlow(size_t bytes);
    static void populate(std::byte* chunk, size_t bytes);

    static constexpr size_t kChunkBytes = size_t{1} << 20;
    static constexpr size_t kLargest = size_t{1} << 16;
    static constexpr int kClasses = 32 + 8;  // 8..256 by 8, then 512..65536

    static int classOf(size_t bytes);
    static size_t classBytes(int cls);

    struct FreeBlock {
        FreeBlock* next;
    };
    std::vector<std::unique_ptr<std::byte[]>> chunks_;
    std::byte* cursor_ = nullptr;
    std::byte* end_ = nullptr;
    FreeBlock* free_[kClasses] = {};
    std::unordered_map<void*, std::unique_ptr<std::byte[]>> large_;
    size_t reserved_ = 0;
};

}  // namespace zt::detail
