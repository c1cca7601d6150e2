/*
 * Keeps a byte queue in one heap block that is used as a ring and grows when a write does not fit.
 * Data moves in contiguous runs: copy at most read_size() or write_size() bytes, then report them
 * through after_read or after_write, which wrap the positions. Equal positions mean either empty
 * or full, so bytes_in_buffer_ decides; when reading empties the queue, both positions return to
 * the start of the block.
 */
#include "network/circular_buffer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "utils/check.h"

circular_buffer::circular_buffer(std::size_t capacity) {
  // At least one byte, because both positions have to lie strictly below buffer_end_.
  std::size_t cap = capacity == 0 ? 1 : capacity;
  buffer_begin_ = static_cast<char*>(std::malloc(cap));
  VCHECK(buffer_begin_ != nullptr, "buffer_begin");
  buffer_end_ = buffer_begin_ + cap;
  write_pos_ = buffer_begin_;
  read_pos_ = buffer_begin_;
}

circular_buffer::~circular_buffer() {
  std::free(buffer_begin_);
}

// The end of the first contiguous run. With capacity 8, read offset 6 and 5 bytes stored the run
// is min(2, 5) = 2 bytes; the other 3 follow at the front once after_read has wrapped.
char* circular_buffer::read_end() const {
  std::size_t run = std::min(static_cast<std::size_t>(buffer_end_ - read_pos_), bytes_in_buffer_);
  return read_pos_ + run;
}

std::size_t circular_buffer::read_size() const {
  VCHECK(read_end() >= read_begin(), "read_end()>=read_begin()");
  return static_cast<std::size_t>(read_end() - read_begin());
}

char* circular_buffer::write_end() const {
  std::size_t run =
      std::min(static_cast<std::size_t>(buffer_end_ - write_pos_), capacity() - bytes_in_buffer_);
  return write_pos_ + run;
}

std::size_t circular_buffer::write_size() const {
  VCHECK(write_end() >= write_begin(), "write_end()>=write_begin()");
  return static_cast<std::size_t>(write_end() - write_begin());
}

unsigned char circular_buffer::get() {
  VCHECK(size() > 0, "size()");
  unsigned char c = static_cast<unsigned char>(*read_pos_);
  after_read(1);
  return c;
}

// Copies no more than is stored, so a request beyond size() leaves the rest of destination
// untouched.
void circular_buffer::read(void* destination, std::size_t length) {
  char* out = static_cast<char*>(destination);
  std::size_t n = std::min(length, size());
  std::size_t copied = 0;
  while (copied < n) {
    std::size_t sz = std::min(read_size(), n - copied);
    VCHECK(sz > 0, "sz>0");
    std::memcpy(out + copied, read_pos_, sz);
    after_read(sz);
    copied += sz;
  }
}

// source must not point into this buffer, as ensure_free may move the storage.
void circular_buffer::write(const void* source, std::size_t length) {
  const char* in = static_cast<const char*>(source);
  ensure_free(length);
  std::size_t done = 0;
  while (done < length) {
    std::size_t sz = std::min(write_size(), length - done);
    VCHECK(sz > 0, "sz>0");
    std::memcpy(write_pos_, in + done, sz);
    after_write(sz);
    done += sz;
  }
}

void circular_buffer::after_write(std::size_t n) {
  if (n == 0) return;
  VCHECK(n <= static_cast<std::size_t>(buffer_end_ - write_pos_), "write_pos<=buffer_end");
  write_pos_ += n;
  if (write_pos_ == buffer_end_) write_pos_ = buffer_begin_;
  bytes_in_buffer_ += n;
}

void circular_buffer::after_read(std::size_t n) {
  if (n == 0) return;
  VCHECK(n <= static_cast<std::size_t>(buffer_end_ - read_pos_), "read_pos<=buffer_end");
  read_pos_ += n;
  bytes_in_buffer_ -= n;
  // Wrapping comes before the comparison: a read that stops at the end of the block must meet a
  // write position already at the front.
  if (read_pos_ == buffer_end_) read_pos_ = buffer_begin_;
  if (read_pos_ == write_pos_) {
    VCHECK(bytes_in_buffer_ == 0, "bytes_in_buffer==0");
    read_pos_ = buffer_begin_;
    write_pos_ = buffer_begin_;
  }
}

void circular_buffer::ensure_free(std::size_t n) {
  if (size() + n > capacity()) grow(size() + n);
}

void circular_buffer::grow(std::size_t needed) {
  std::size_t old_size = capacity();
  if (old_size >= needed) return;
  if (old_size > SIZE_MAX / 2) return;
  std::size_t new_size = std::max(2 * old_size, needed);

  std::size_t read_off = static_cast<std::size_t>(read_pos_ - buffer_begin_);
  std::size_t write_off = static_cast<std::size_t>(write_pos_ - buffer_begin_);
  char* storage = static_cast<char*>(std::realloc(buffer_begin_, new_size));
  VCHECK(storage != nullptr, "buffer_begin");
  buffer_begin_ = storage;
  buffer_end_ = storage + new_size;
  read_pos_ = storage + read_off;
  write_pos_ = storage + write_off;
  // An empty queue has equal positions too and would pass for a full one below.
  if (bytes_in_buffer_ == 0) return;

  // With capacity 8, read offset 6, write offset 3 and 9 bytes needed, the block grows to 16, the
  // 3 front bytes are copied to offset 8, and the 5 stored bytes fill offsets 6 to 10 before they
  // move to the front.
  if (read_pos_ >= write_pos_) {
    // The wrapped head at the front goes behind the old end, making the contents one run.
    std::size_t move_size = write_off;
    if (move_size > 0) {
      VCHECK(old_size + move_size <= new_size, "old_size+move_size<=new_size");
      VCHECK(move_size < old_size, "move_size<old_size");
      std::memcpy(buffer_begin_ + old_size, buffer_begin_, move_size);
    }
    write_pos_ = read_pos_ + bytes_in_buffer_;
    VCHECK(write_pos_ <= buffer_end_, "write_pos<=buffer_end");
  }
  if (read_pos_ != buffer_begin_) std::memmove(buffer_begin_, read_pos_, bytes_in_buffer_);
  read_pos_ = buffer_begin_;
  write_pos_ = buffer_begin_ + bytes_in_buffer_;
}

void circular_buffer::clear() {
  read_pos_ = buffer_begin_;
  write_pos_ = buffer_begin_;
  bytes_in_buffer_ = 0;
}

bool circular_buffer::is_consistent() const {
  bool ok = buffer_begin_ && buffer_end_ && write_pos_ && read_pos_;
  ok = ok && write_pos_ >= buffer_begin_ && write_pos_ < buffer_end_;
  ok = ok && read_pos_ >= buffer_begin_ && read_pos_ < buffer_end_;
  if (ok) {
    // Read offset 6 and write offset 3 in 8 bytes differ by -3, which plus 8 gives the 5 stored; a
    // distance of 0 also fits a full buffer.
    std::ptrdiff_t d = write_pos_ - read_pos_;
    if (d < 0) d += buffer_end_ - buffer_begin_;
    std::size_t dist = static_cast<std::size_t>(d);
    ok = dist == bytes_in_buffer_ || (dist == 0 && bytes_in_buffer_ == capacity());
  }
  ok = ok && (bytes_in_buffer_ != 0 || (read_pos_ == write_pos_ && read_pos_ == buffer_begin_));
  VCHECK(ok, "0");
  return true;
}
