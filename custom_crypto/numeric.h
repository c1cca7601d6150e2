// Unsigned big numbers as vectors of 32-bit words, least significant word first (zero is the empty
// vector), and arithmetic modulo a fixed modulus: schoolbook products, shift-and-subtract
// reduction, square-and-multiply powers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Number = std::vector<unsigned int>;

// Drops the most significant zero words.
void Normalize(Number& x);
// Bits s to s + 31 of y; bits outside y read as zero.
std::uint32_t GetShiftedWord(const Number& y, int s);
bool GetBit(const Number& x, int i);
// 1, 0 or -1 as x is greater than, equal to or smaller than y shifted left by n bits.
int CompareShifted(const Number& x, const Number& y, int n);
// x -= y shifted left by n bits; the difference must not be negative.
void subtract_helper(Number& x, const Number& y, int n);
// Bytes least significant first.
Number NumberFromBytes(const std::string& bytes);
// Hexadecimal digits most significant first; other characters are skipped.
Number NumberFromHex(const std::string& text);
// Two lower-case digits per byte from the most significant, each followed by the separator.
std::string NumberToHex(const Number& x, const std::string& separator);

class ModuloGroup {
 public:
  // out := a * b mod modulus; out must be another object than a and b.
  void Multiply_simple(Number& out, const Number& a, const Number& b);
  void Multiply(Number& out, const Number& a, const Number& b);
  void Modulo(Number& x);
  // x := x to the power e mod modulus; x is not reduced first, so e = 1 leaves it as it is.
  void Power(Number& x, const Number& e);

  Number modulus;
};

// Empty: nothing derives from it or creates one.
class MultiplicativeGroup {
 public:
  virtual ~MultiplicativeGroup() = default;
};
