#include "page_buffer.hpp"

#include <sanitizer/asan_interface.h>
#include <sys/mman.h>

#include <cstdint>
#include <utility>

namespace quillomere {
namespace {

constexpr std::size_t SMALL_PAGE = std::size_t{4} << 10;
constexpr std::size_t HUGE_PAGE = std::size_t{2} << 20;

std::size_t round_up(std::size_t n, std::size_t unit) { return (n + unit - 1) / unit * unit; }

char* map_anonymous(std::size_t length) {
  void* const mapping = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return mapping == MAP_FAILED ? nullptr : static_cast<char*>(mapping);
}

// Maps a whole number of huge pages on a huge-page boundary: only such ranges can be
// backed by huge pages. The slack of the over-sized mapping is given back at once.
char* map_huge(std::size_t length) {
  char* const mapping = map_anonymous(length + HUGE_PAGE);
  if (!mapping) return nullptr;
  const auto address = reinterpret_cast<std::uintptr_t>(mapping);
  char* const aligned = mapping + (round_up(address, HUGE_PAGE) - address);
  if (aligned != mapping) ::munmap(mapping, static_cast<std::size_t>(aligned - mapping));
  ::munmap(aligned + length, HUGE_PAGE - static_cast<std::size_t>(aligned - mapping));
  // Only advice: where the kernel has no huge pages to give, ordinary pages serve.
  ::madvise(aligned, length, MADV_HUGEPAGE);
  return aligned;
}

// A later mapping at the same address must not inherit the marks of mark_used.
void unmap(char* data, std::size_t size) {
  ASAN_UNPOISON_MEMORY_REGION(data, size);
  ::munmap(data, size);
}

}  // namespace

PageBuffer::PageBuffer(std::size_t size) {
  if (size == 0) return;
  const bool huge = size >= HUGE_PAGE;
  const std::size_t length = round_up(size, huge ? HUGE_PAGE : SMALL_PAGE);
  data_ = huge ? map_huge(length) : map_anonymous(length);
  if (data_) size_ = length;
}

PageBuffer::PageBuffer(PageBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

PageBuffer& PageBuffer::operator=(PageBuffer&& other) noexcept {
  if (this != &other) {
    if (data_) unmap(data_, size_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

PageBuffer::~PageBuffer() {
  if (data_) unmap(data_, size_);
}

void PageBuffer::mark_used(std::size_t length) {
  ASAN_UNPOISON_MEMORY_REGION(data_, size_);
  if (length < size_) ASAN_POISON_MEMORY_REGION(data_ + length, size_ - length);
}

}  // namespace quillomere
