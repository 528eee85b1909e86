// Large buffers taken straight from the kernel, in 2 MB pages where it can.
#pragma once

#include <cstddef>

namespace quillomere {

// Zero-filled writable memory of at least the asked size. On some machines the first
// touch of each ordinary 4 KB page costs far more than reading the bytes put there;
// regions of 2 MB and more are therefore aligned and advised for transparent huge pages,
// which the kernel fills with a fraction of the faults. Move-only.
class PageBuffer {
 public:
  PageBuffer() = default;
  // Empty, with data() null, when the memory cannot be had.
  explicit PageBuffer(std::size_t size);
  PageBuffer(PageBuffer&& other) noexcept;
  PageBuffer& operator=(PageBuffer&& other) noexcept;
  ~PageBuffer();

  char* data() const { return data_; }
  std::size_t size() const { return size_; }

  // Under AddressSanitizer, reports any access past the first `length` bytes until the
  // next call, as it would for a buffer of exactly that size; otherwise does nothing.
  void mark_used(std::size_t length);

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace quillomere
