// A growable byte ring: the socket is drained straight into its free memory and frames are taken
// straight out of it.
#pragma once

#include <cstddef>

class circular_buffer {
 public:
  // A capacity of 0 gives a ring of 1 byte.
  explicit circular_buffer(std::size_t capacity);
  ~circular_buffer();
  circular_buffer(const circular_buffer&) = delete;
  circular_buffer& operator=(const circular_buffer&) = delete;

  std::size_t size() const { return bytes_in_buffer_; }
  std::size_t capacity() const { return static_cast<std::size_t>(buffer_end_ - buffer_begin_); }
  const char* buffer_begin() const { return buffer_begin_; }
  const char* buffer_end() const { return buffer_end_; }

  // The stored bytes that follow one another in memory from the oldest one.
  char* read_begin() const { return read_pos_; }
  char* read_end() const;
  std::size_t read_size() const;
  // The free bytes that follow one another in memory from the write position.
  char* write_begin() const { return write_pos_; }
  char* write_end() const;
  std::size_t write_size() const;

  // Takes the oldest byte; the ring must not be empty.
  unsigned char get();
  // Copies out and consumes min(length, size()) bytes.
  void read(void* destination, std::size_t length);
  // Stores every byte, growing the ring first when they do not fit.
  void write(const void* source, std::size_t length);
  // Consume or commit n bytes copied directly out of or into the ring's memory.
  void after_read(std::size_t n);
  void after_write(std::size_t n);
  void ensure_free(std::size_t n);
  // Grows to at least the needed capacity (at least doubling); the stored bytes end up in one run
  // at the front of the storage.
  void grow(std::size_t needed);
  void clear();
  // True, or the program stops.
  bool is_consistent() const;

 private:
  char* buffer_begin_ = nullptr;
  char* buffer_end_ = nullptr;
  char* write_pos_ = nullptr;
  char* read_pos_ = nullptr;
  std::size_t bytes_in_buffer_ = 0;
};
