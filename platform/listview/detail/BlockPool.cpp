#include "platform/listview/detail/BlockPool.h"

#include <cassert>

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
