#pragma once
// Storage that a file's bytes are read into. It starts on a 64-byte boundary:
// the system copies a file's bytes into a destination off that boundary
// several times slower (measured: 4.3 ms instead of 0.55 ms for 11 MB).

#include <cstddef>
#include <memory>
#include <new>
#include <span>

namespace callog::platform {

class ReadBuffer {
public:
    static constexpr std::align_val_t alignment{64};

    std::byte* data() const { return bytes_.get(); }
    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    std::span<std::byte> span() const { return {bytes_.get(), size_}; }

    // Makes the buffer `size` bytes long. Its contents are undefined
    // afterwards unless the storage is kept: it is kept when `size` fits and
    // is at least half of it, so that a buffer reused for similar sizes is
    // not made again.
    void resize(std::size_t size) {
        if (size > capacity_ || capacity_ / 2 > size) {
            bytes_.reset(size == 0 ? nullptr : static_cast<std::byte*>(::operator new[](size, alignment)));
            capacity_ = size;
        }
        size_ = size;
    }

private:
    struct Free {
        void operator()(std::byte* p) const { ::operator delete[](p, alignment); }
    };
    std::unique_ptr<std::byte[], Free> bytes_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace callog::platform
