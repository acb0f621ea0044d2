#pragma once
// Storage that a file's bytes are read into. It starts on a 64-byte boundary:
// the system copies a file's bytes into a destination off that boundary
// several times slower (measured: 4.3 ms instead of 0.55 ms for 11 MB). Large
// storage is made of whole huge pages where the system offers them: the copy
// into 11 MB of small pages takes a third longer, the time of the processor
// looking up where each 4 KiB lie.

#include <cstddef>
#include <memory>
#include <new>
#include <span>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace callog::platform {

class ReadBuffer {
public:
    static constexpr std::align_val_t alignment{64};
    // Storage of this size or more is made of huge pages.
    static constexpr std::size_t hugePage = std::size_t{2} << 20;

    std::byte* data() const { return bytes_.get(); }
    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    std::span<std::byte> span() const { return {bytes_.get(), size_}; }

    void swap(ReadBuffer& other) noexcept {
        std::swap(bytes_, other.bytes_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }

    // Makes the buffer `size` bytes long. Its contents are undefined
    // afterwards unless the storage is kept: it is kept when `size` fits and
    // is at least half of it, so that a buffer reused for similar sizes is
    // not made again.
    void resize(std::size_t size) {
        if (size > capacity_ || capacity_ / 2 > size) {
            bytes_.reset();
            capacity_ = 0;
            if (size != 0) make(size);
        }
        size_ = size;
    }

private:
    void make(std::size_t size) {
        if (size < hugePage) {
            bytes_ = {static_cast<std::byte*>(::operator new[](size, alignment)), Free{alignment}};
            capacity_ = size;
            return;
        }
        // Whole huge pages on their boundary, so that the advice covers this storage only.
        const std::size_t whole = (size + hugePage - 1) / hugePage * hugePage;
        constexpr std::align_val_t pageAlignment{hugePage};
        bytes_ = {static_cast<std::byte*>(::operator new[](whole, pageAlignment)), Free{pageAlignment}};
        capacity_ = whole;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        ::madvise(bytes_.get(), whole, MADV_HUGEPAGE);  // advice: without it the storage still works
#endif
    }

    struct Free {
        std::align_val_t alignment;
        void operator()(std::byte* p) const { ::operator delete[](p, alignment); }
    };
    std::unique_ptr<std::byte[], Free> bytes_{nullptr, Free{alignment}};
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace callog::platform
