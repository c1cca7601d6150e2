// A text kept in one block of style memory of its own size: its length, then its bytes.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <utility>

#include "glhelper/config/stylememory.h"

namespace gu {

class PackedText {
 public:
  PackedText() = default;
  explicit PackedText(const std::string& text)
      : block_(static_cast<char*>(StyleAllocate(sizeof(size_t) + text.size()))) {
    const size_t size = text.size();
    std::memcpy(block_, &size, sizeof size);
    std::memcpy(block_ + sizeof size, text.data(), size);
  }
  PackedText(PackedText&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
  PackedText& operator=(PackedText&& other) noexcept {
    std::swap(block_, other.block_);
    return *this;
  }
  ~PackedText() { Reset(); }

  // False for a default-made one (an empty text held is still held).
  bool Held() const { return block_ != nullptr; }
  std::string Text() const { return std::string(block_ + sizeof(size_t), Size()); }
  void Reset() {
    if (!block_) return;
    // The size is read before the block is let go: argument order is unspecified.
    const size_t bytes = sizeof(size_t) + Size();
    StyleDeallocate(std::exchange(block_, nullptr), bytes);
  }

 private:
  size_t Size() const {
    size_t size = 0;
    std::memcpy(&size, block_, sizeof size);
    return size;
  }

  char* block_ = nullptr;
};

}  // namespace gu
