/*
 * Does the arithmetic for modular powers on vectors of 32-bit words. Power chains calls of
 * Multiply_simple, which builds the full product and hands it to Modulo, and that subtracts
 * shifted copies of the modulus until the rest is smaller. Shifts are never stored: GetShiftedWord
 * computes single words of the shifted number on demand. The modulus must have no zero words on
 * top, because Modulo judges magnitude by word counts.
 */
#include "custom_crypto/numeric.h"

#include <algorithm>

#include "utils/check.h"
#include "utils/log.h"

namespace {

// 2^25 words are 2^30 bits, so bit positions and shifts within a product still fit into an int.
constexpr std::size_t kMaxWords = std::size_t{1} << 25;

std::uint32_t WordAt(const Number& y, std::int64_t i) {
  return i >= 0 && i < static_cast<std::int64_t>(y.size()) ? y[static_cast<std::size_t>(i)] : 0;
}

}  // namespace

void Normalize(Number& x) {
  while (!x.empty() && x.back() == 0) x.pop_back();
}

std::uint32_t GetShiftedWord(const Number& y, int s) {
  // Rounds down for negative s as well, which keeps r between 0 and 31: s = -1 gives q = -1 and r
  // = 31, so the result is y's lowest word shifted left by 1.
  std::int64_t q = s >= 0 ? s / 32 : -((31 - static_cast<std::int64_t>(s)) / 32);
  int r = static_cast<int>(s - q * 32);
  // Handled apart because the shift by 32 - r would be 32, which is undefined for a 32-bit word.
  if (r == 0) return WordAt(y, q);
  return WordAt(y, q) >> r | WordAt(y, q + 1) << (32 - r);
}

bool GetBit(const Number& x, int i) {
  if (i < 0 || static_cast<std::size_t>(i / 32) >= x.size()) return false;
  return (x[static_cast<std::size_t>(i / 32)] >> (i % 32)) & 1;
}

int CompareShifted(const Number& x, const Number& y, int n) {
  // The highest word that either side can reach. With a one-word y and n = 4 this is at least 1,
  // the word that takes the 4 bits shifted out.
  std::int64_t top = std::max<std::int64_t>(static_cast<std::int64_t>(x.size()) - 1,
                                            (32 * static_cast<std::int64_t>(y.size()) + n) / 32);
  for (std::int64_t i = top; i >= 0; --i) {
    std::uint32_t a = WordAt(x, i);
    std::uint32_t b = GetShiftedWord(y, static_cast<int>(32 * i - n));
    if (a != b) return a > b ? 1 : -1;
  }
  return 0;
}

void subtract_helper(Number& x, const Number& y, int n) {
  unsigned borrow = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    std::uint32_t w = GetShiftedWord(y, static_cast<int>(32 * static_cast<std::int64_t>(i) - n));
    // Must be worked out before x[i] is overwritten. For {0, 1} minus {1}, word 0 borrows and
    // becomes 0xFFFFFFFF, and word 1 becomes 0; that zero word stays on top until the caller
    // normalizes.
    unsigned next = (x[i] < w || (x[i] == w && borrow == 1)) ? 1 : 0;
    x[i] = x[i] - w - borrow;
    borrow = next;
  }
  VCHECK(!borrow, "!borrow");
}

Number NumberFromBytes(const std::string& bytes) {
  Number out;
  for (std::size_t at = 0; at < bytes.size(); at += 4) {
    std::uint32_t word = 0;
    std::size_t n = std::min<std::size_t>(4, bytes.size() - at);
    for (std::size_t i = 0; i < n; ++i)
      word |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    if (n == 4 || word != 0) out.push_back(word);
  }
  return out;
}

Number NumberFromHex(const std::string& text) {
  Number out;
  std::uint32_t word = 0;
  int digits = 0;
  for (auto it = text.rbegin(); it != text.rend(); ++it) {
    char c = *it;
    std::uint32_t v;
    if (c >= '0' && c <= '9') {
      v = static_cast<std::uint32_t>(c - '0');
    } else if (c >= 'A' && c <= 'F') {
      v = static_cast<std::uint32_t>(c - 'A' + 10);
    } else if (c >= 'a' && c <= 'f') {
      v = static_cast<std::uint32_t>(c - 'a' + 10);
    } else {
      continue;
    }
    word |= v << (4 * digits);
    if (++digits == 8) {
      out.push_back(word);
      word = 0;
      digits = 0;
    }
  }
  // A partial top group is kept only if it is not zero, but a full group of eight zeros was
  // already stored, so the result may still need Normalize.
  if (digits > 0 && word != 0) out.push_back(word);
  return out;
}

std::string NumberToHex(const Number& x, const std::string& separator) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(4 * x.size() * separator.size() + 8 * x.size());
  for (auto it = x.rbegin(); it != x.rend(); ++it) {
    for (int b = 3; b >= 0; --b) {
      unsigned byte = (*it >> (8 * b)) & 0xFF;
      out += kDigits[byte >> 4];
      out += kDigits[byte & 0xF];
      out += separator;
    }
  }
  return out;
}

void ModuloGroup::Multiply_simple(Number& out, const Number& a, const Number& b) {
  VCHECK(a.size() + b.size() + 1 <= kMaxWords, "0");
  VCHECK(modulus.size() <= kMaxWords, "0");
  const std::size_t n = a.size() + b.size() + 1;
  out.assign(n, 0);
  std::vector<std::uint64_t> sum(n, 0);
  for (std::size_t i = 0; i < a.size(); ++i) {
    for (std::size_t j = 0; j < b.size(); ++j) {
      // Cannot overflow: the largest product plus the largest word is 2^64 - 2^32. The low half
      // stays in this column; the high halves gather in sum and move up one word in the pass
      // below.
      std::uint64_t p = static_cast<std::uint64_t>(a[i]) * b[j] + out[i + j];
      out[i + j] = static_cast<std::uint32_t>(p);
      sum[i + j] += p >> 32;
    }
  }
  std::uint64_t carry_cur = 0;
  for (std::size_t k = 0; k < n; ++k) {
    carry_cur += sum[k];
    if (k + 1 < n) {
      std::uint64_t s = out[k + 1] + carry_cur;
      out[k + 1] = static_cast<std::uint32_t>(s);
      carry_cur = s >> 32;
    }
  }
  VCHECK(carry_cur == 0, "carry_cur==0");
  Modulo(out);
}

void ModuloGroup::Multiply(Number& out, const Number& a, const Number& b) {
  Multiply_simple(out, a, b);
}

void ModuloGroup::Modulo(Number& x) {
  Normalize(x);
  if (modulus.empty()) return;
  while (!x.empty()) {
    std::int64_t d = static_cast<std::int64_t>(x.size()) - static_cast<std::int64_t>(modulus.size());
    if (d < 0) break;
    // The modulus shifted this far is larger than x, so the search downwards finds the largest
    // shift that fits. For 13 modulo 3 it stops at n = 2, and 13 - 12 leaves 1.
    int n = static_cast<int>((d + 1) * 32);
    while (n >= 0 && CompareShifted(x, modulus, n) < 0) --n;
    if (n < 0) break;
    subtract_helper(x, modulus, n);
    Normalize(x);
  }
  // A self-check; a correct reduction never trips it.
  if (CompareShifted(x, modulus, 0) >= 0) utils::ErrLine("Serious WTF bug in modulo");
}

void ModuloGroup::Power(Number& x, const Number& e) {
  Normalize(x);
  const Number base = x;
  int t = 32 * static_cast<int>(e.size()) - 1;
  while (t >= 0 && !GetBit(e, t)) --t;
  if (t < 0) {
    x = Number{1};
    return;
  }
  Number tmp;
  // x already stands for the top bit of e. For e = 5, binary 101, the 0 squares x to the 2nd
  // power, and the last 1 squares it to the 4th and multiplies by base. Products go through tmp
  // because the output must not be an operand.
  for (int i = t - 1; i >= 0; --i) {
    Multiply_simple(tmp, x, x);
    if (GetBit(e, i)) {
      Multiply_simple(x, tmp, base);
    } else {
      x.swap(tmp);
    }
  }
}
