// A text kept in one heap block of its own size: its length, then its bytes.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

namespace gu {

class PackedText {
 public:
  PackedText() = default;
  explicit PackedText(const std::string& text) : block_(new char[sizeof(size_t) + text.size()]) {
    const size_t size = text.size();
    std::memcpy(block_.get(), &size, sizeof size);
    std::memcpy(block_.get() + sizeof size, text.data(), size);
  }

  // False for a default-made one (an empty text held is still held).
  bool Held() const { return block_ != nullptr; }
  std::string Text() const {
    size_t size = 0;
    std::memcpy(&size, block_.get(), sizeof size);
    return std::string(block_.get() + sizeof size, size);
  }
  void Reset() { block_.reset(); }

 private:
  std::unique_ptr<char[]> block_;
};

}  // namespace gu
