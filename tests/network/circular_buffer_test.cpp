/*
 * Runs sequences of operations on a circular_buffer and on a simple model side by side, and
 * compares the two after each step. The model keeps its bytes in a deque and works out where they
 * must lie in the ring, so the comparison covers positions and contiguous run lengths as well as
 * contents. Misuse that must stop the program is tested separately in death tests.
 */
#include "network/circular_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

// The ring as plain arithmetic: a capacity, the offset of the oldest byte and the stored bytes.
struct Model {
  // Must be at least 1, as the offsets are taken modulo cap.
  std::size_t cap;
  std::size_t r = 0;
  std::deque<unsigned char> bytes;

  std::size_t n() const { return bytes.size(); }
  std::size_t w() const { return (r + n()) % cap; }
  // Only the run up to the end of storage counts. With cap 8, r 4 and 7 bytes stored, w() is 3,
  // ReadSize() is 4 and WriteSize() is 1.
  std::size_t ReadSize() const { return std::min(cap - r, n()); }
  std::size_t WriteSize() const { return std::min(cap - w(), cap - n()); }
  void Push(unsigned char c) { bytes.push_back(c); }
  unsigned char Pop() {
    unsigned char c = bytes.front();
    bytes.pop_front();
    r = (r + 1) % cap;
    // An emptied ring starts at the front again, which gives the next write the longest contiguous
    // run.
    if (bytes.empty()) r = 0;
    return c;
  }
  void Grow(std::size_t needed) {
    if (needed <= cap) return;
    // At least doubles: cap 8 with 9 needed gives 16, but cap 4 with 11 needed gives 11. The
    // contents then start at the front in their old order.
    cap = std::max(2 * cap, needed);
    r = 0;
  }
};

enum class Op { Write, Read, Get, Grow, DirectWrite, DirectRead, Clear };
struct Step {
  Op op;
  // A byte count for Write and Read, the wanted capacity for Grow and an upper limit for the
  // direct operations; Get and Clear ignore it.
  std::size_t n;
};
struct RingCase {
  std::string name;
  std::size_t capacity;
  std::vector<Step> steps;
};

std::ostream& operator<<(std::ostream& os, const RingCase& c) {
  return os << c.name;
}

class CircularBufferAlgebra : public ::testing::TestWithParam<RingCase> {
 protected:
  // A failed ASSERT leaves only this function. Capacity and size come first because the loop at
  // the end depends on both.
  void Check(const circular_buffer& ring, const Model& m, std::size_t step) {
    SCOPED_TRACE("after step " + std::to_string(step));
    ASSERT_TRUE(ring.is_consistent());
    ASSERT_EQ(ring.capacity(), m.cap);
    ASSERT_EQ(ring.size(), m.n());
    EXPECT_EQ(static_cast<std::size_t>(ring.read_begin() - ring.buffer_begin()), m.r);
    EXPECT_EQ(static_cast<std::size_t>(ring.write_begin() - ring.buffer_begin()), m.w());
    EXPECT_EQ(ring.read_size(), m.ReadSize());
    EXPECT_EQ(ring.write_size(), m.WriteSize());
    EXPECT_EQ(ring.read_end(), ring.read_begin() + m.ReadSize());
    EXPECT_EQ(ring.write_end(), ring.write_begin() + m.WriteSize());
    // The modulo follows the contents past the end of storage: with r 4 and capacity 8, byte 5 is
    // at index 1.
    for (std::size_t i = 0; i < m.n(); ++i)
      ASSERT_EQ(static_cast<unsigned char>(ring.buffer_begin()[(m.r + i) % m.cap]), m.bytes[i])
          << "stored byte " << i;
  }
};

TEST_P(CircularBufferAlgebra, MatchesModelAfterEveryStep) {
  const RingCase& c = GetParam();
  circular_buffer ring(c.capacity);
  // A requested capacity of 0 is expected to give a ring of 1.
  Model m{std::max<std::size_t>(c.capacity, 1), 0, {}};
  // Written bytes count up from 1, so a misplaced or stale byte shows; the sequences are too short
  // to reach the filler 0xEE.
  unsigned char next = 1;
  Check(ring, m, 0);
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    const Step& s = c.steps[i];
    switch (s.op) {
      case Op::Write: {
        std::vector<unsigned char> in(s.n);
        for (auto& b : in) b = next++;
        ring.write(in.data(), in.size());
        // Growing comes before the pushes because Push() doesn't check the capacity.
        if (m.n() + s.n > m.cap) m.Grow(m.n() + s.n);
        for (unsigned char b : in) m.Push(b);
        break;
      }
      case Op::Read: {
        // Four extra filler bytes show whether read() writes beyond the requested count.
        std::vector<unsigned char> out(s.n + 4, 0xEE);
        ring.read(out.data(), s.n);
        // Fixed before the loop, since each Pop() makes m.n() smaller.
        std::size_t k = std::min(s.n, m.n());
        for (std::size_t j = 0; j < k; ++j) ASSERT_EQ(out[j], m.Pop()) << "read byte " << j;
        for (std::size_t j = k; j < out.size(); ++j) ASSERT_EQ(out[j], 0xEE) << "untouched byte " << j;
        break;
      }
      case Op::Get:
        ASSERT_EQ(ring.get(), m.Pop());
        break;
      case Op::Grow:
        ring.grow(s.n);
        m.Grow(s.n);
        break;
      case Op::DirectWrite: {
        // Direct access reaches one contiguous run only. In "direct_io_wraps" the second write
        // asks for 10 but gets the 2 bytes before the end, and the third gets 5 from the front.
        std::size_t k = std::min(s.n, ring.write_size());
        for (std::size_t j = 0; j < k; ++j) {
          ring.write_begin()[j] = static_cast<char>(next);
          m.Push(next++);
        }
        ring.after_write(k);
        break;
      }
      case Op::DirectRead: {
        std::size_t k = std::min(s.n, ring.read_size());
        for (std::size_t j = 0; j < k; ++j)
          ASSERT_EQ(static_cast<unsigned char>(ring.read_begin()[j]), m.Pop()) << "direct byte " << j;
        // Called after the comparison, because it gives up the bytes and may move the read
        // position.
        ring.after_read(k);
        break;
      }
      case Op::Clear:
        ring.clear();
        m.bytes.clear();
        m.r = 0;
        break;
    }
    Check(ring, m, i + 1);
  }
}

// Small rings reach the edge layouts in few steps. In "last_byte_in_middle_resets_to_front" five
// bytes are consumed from a ring of 8, so offset 0 can only come from the reset on empty.
INSTANTIATE_TEST_SUITE_P(
    Sequences, CircularBufferAlgebra,
    ::testing::Values(
        RingCase{"capacity0_is_1",
                 0,
                 {{Op::Write, 1}, {Op::Get, 0}, {Op::Write, 1}, {Op::Write, 1}, {Op::Read, 5}}},
        RingCase{
            "fill_exactly_then_wrap_full", 8, {{Op::Write, 8}, {Op::Read, 3}, {Op::Write, 3}, {Op::Read, 8}}},
        RingCase{"last_byte_in_middle_resets_to_front",
                 8,
                 {{Op::Write, 5}, {Op::Read, 2}, {Op::Get, 0}, {Op::Get, 0}, {Op::Get, 0}}},
        RingCase{"write_and_read_wrap",
                 8,
                 {{Op::Write, 6}, {Op::Read, 4}, {Op::Write, 5}, {Op::Read, 3}, {Op::Read, 4}}},
        RingCase{"direct_io_wraps",
                 8,
                 {{Op::DirectWrite, 6},
                  {Op::DirectRead, 5},
                  {Op::DirectWrite, 10},
                  {Op::DirectWrite, 10},
                  {Op::DirectRead, 10},
                  {Op::DirectRead, 10}}},
        RingCase{"grow_wrapped_contents",
                 8,
                 {{Op::Write, 6}, {Op::Read, 4}, {Op::Write, 5}, {Op::Grow, 9}, {Op::Read, 7}}},
        RingCase{"grow_full_wrapped",
                 4,
                 {{Op::Write, 4}, {Op::Read, 2}, {Op::Write, 2}, {Op::Grow, 5}, {Op::Write, 4}}},
        RingCase{"grow_run_ending_at_storage_end", 8, {{Op::Write, 8}, {Op::Read, 4}, {Op::Grow, 9}}},
        RingCase{"grow_run_in_middle", 8, {{Op::Write, 6}, {Op::Read, 2}, {Op::Grow, 20}}},
        RingCase{"grow_not_above_capacity", 8, {{Op::Write, 3}, {Op::Grow, 8}, {Op::Grow, 2}}},
        RingCase{"grow_empty", 4, {{Op::Write, 2}, {Op::Read, 2}, {Op::Grow, 10}, {Op::Write, 3}}},
        RingCase{"overlong_write_into_wrapped_ring", 4, {{Op::Write, 3}, {Op::Read, 2}, {Op::Write, 10}}},
        RingCase{"write_past_free_at_least_doubles", 8, {{Op::Write, 6}, {Op::Write, 3}}},
        RingCase{"overlong_read", 8, {{Op::Write, 4}, {Op::Read, 10}, {Op::Read, 3}}},
        RingCase{"clear_mid_ring", 8, {{Op::Write, 5}, {Op::Read, 2}, {Op::Clear, 0}, {Op::Write, 3}}}),
    [](const ::testing::TestParamInfo<RingCase>& param) { return param.param.name; });

// The patterns match the text of the assert expressions, so rewording an expression breaks the
// test, as does building with asserts turned off. Brackets are escaped because the pattern is a
// regular expression.
TEST(RingAssertions, BrokenUseStopsWithItsText) {
  EXPECT_DEATH(
      {
        circular_buffer ring(4);
        ring.get();
      },
      "Assertion `size\\(\\)' failed");
  EXPECT_DEATH(
      {
        circular_buffer ring(4);
        ring.after_write(5);
      },
      "Assertion `write_pos<=buffer_end' failed");
  EXPECT_DEATH(
      {
        circular_buffer ring(4);
        ring.write("ab", 2);
        ring.after_read(5);
      },
      "Assertion `read_pos<=buffer_end' failed");
}

}  // namespace
