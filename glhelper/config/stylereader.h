// Tokenizer of the style file format: sections, words, "=" values, comments, line and column counting.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <utility>

namespace gu {

struct StyleToken {
  enum Kind { kDot, kSlash, kOpen, kClose, kWord, kValue, kSemicolon, kEnd };

  // "line L , column C", or "EOF" for the end token.
  std::string Position() const;

  Kind kind = kEnd;
  std::string text;
  int line = 0;
  int column = 0;
};

class StyleReader {
 public:
  // Error lines one load prints at most; the rest are only counted.
  static constexpr size_t kMaxErrorLines = 100;

  explicit StyleReader(std::istream& in) : in_(*in.rdbuf()) {}
  // Ends the load's error output with the number of error lines left out, if any.
  ~StyleReader();
  StyleReader(const StyleReader&) = delete;
  StyleReader& operator=(const StyleReader&) = delete;

  // The current token; at the end of the input the end token, every time.
  const StyleToken& Current() {
    if (!has_current_) {
      current_ = NextToken();
      has_current_ = true;
    }
    return current_;
  }
  void Advance() {
    Current();
    has_current_ = false;
  }
  // Current and Advance in one step; the token text is moved out rather than copied.
  StyleToken Take() {
    Advance();
    return std::move(current_);
  }
  // Prints one parse error line on the error stream in one write; past kMaxErrorLines in this load it
  // only counts the error.
  void Error(const StyleToken& token, const std::string& message);

 private:
  StyleToken NextToken();
  int ReadByte();
  int PeekByte() { return in_.sgetc(); }

  std::streambuf& in_;
  int line_ = 1;
  int column_ = 1;
  bool pair_pending_ = false;
  StyleToken current_;
  bool has_current_ = false;
  size_t errors_ = 0;
};

}  // namespace gu
