#include "platform/listview/detail/BlockPool.h"

#include <cassert>
#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

namespace zt::detail {

int BlockPool::classOf(size_t bytes) {
    if (bytes <= 256) return static_cast<int>((bytes + 7) / 8) - 1;  // 0..31
    int cls = 32;
    for (size_t size = 512; size < bytes; size <<= 1) ++cls;
    return cls;  // 32..39 for 512..65536
}

size_t BlockPool::classBytes(int cls) {
    if (cls < 32) return static_cast<size_t>(cls + 1) * 8;
    return size_t{512} << (cls - 32);
}

// A chunk is filled block by block from its start (only the last chunk of a pool is ever left
// partly unused), so once a list needs a second chunk (a large list), each new chunk's pages are
// made at once: one call instead of a page fault for each of its 256 pages. The first chunk is
// left to fault page by page, so that a small list holds only the pages it writes. A kernel
// without MADV_POPULATE_WRITE refuses the call, and the pages come as they are first written.
void BlockPool::populate(std::byte* chunk, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t from = (reinterpret_cast<uintptr_t>(chunk) + page - 1) & ~(page - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(chunk) + bytes) & ~(page - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
    (void)chunk;
    (void)bytes;
#endif
}

void* BlockPool::allocateSlow(size_t bytes) {
    if (bytes > kLargest) {
        auto block = std::make_unique_for_overwrite<std::byte[]>(bytes);
        void* p = block.get();
        large_.emplace(p, std::move(block));
        reserved_ += bytes;
        return p;
    }
    int cls = classOf(bytes);
    if (FreeBlock* f = free_[cls]) {
        free_[cls] = f->next;
        return f;
    }
    size_t size = classBytes(cls);
    if (static_cast<size_t>(end_ - cursor_) < size) {
        // The rest of the current chunk is left unused; at most a 64 KiB block is lost a chunk.
        chunks_.push_back(std::make_unique_for_overwrite<std::byte[]>(kChunkBytes));
        if (chunks_.size() > 1) populate(chunks_.back().get(), kChunkBytes);
        cursor_ = chunks_.back().get();
        end_ = cursor_ + kChunkBytes;
        reserved_ += kChunkBytes;
    }
    void* p = cursor_;
    cursor_ += size;
    return p;
}

void BlockPool::release(void* block, size_t bytes) {
    if (!block) return;
    if (bytes > kLargest) {
        auto it = large_.find(block);
        assert(it != large_.end() && "released a large block the pool does not hold");
        if (it != large_.end()) {
            reserved_ -= bytes;
            large_.erase(it);
        }
        return;
    }
    int cls = classOf(bytes);
    auto* f = static_cast<FreeBlock*>(block);
    f->next = free_[cls];
    free_[cls] = f;
}

void BlockPool::clear() {
    std::vector<std::unique_ptr<std::byte[]>>().swap(chunks_);
    large_.clear();
    cursor_ = end_ = nullptr;
    for (auto& f : free_) f = nullptr;
    reserved_ = 0;
}

}  // namespace zt::detail
