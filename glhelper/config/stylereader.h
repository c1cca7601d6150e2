// Tokenizer of the style file format: sections, words, "=" values, comments, line and column counting.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <utility>

namespace gu {

// True for a name the reader reads back as one word: a first byte that starts no other token, then
// letters, digits and "_".
bool IsStyleWord(const std::string& text);
// True for a "/"-separated path of such words.
bool IsStylePath(const std::string& path);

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
      NextToken(current_);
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
  // Parse errors of this load so far, shown or not.
  size_t ErrorCount() const { return errors_; }

 private:
  // Input is scanned in place in chunks taken from the stream, so a token is built from whole runs of
  // bytes. The stream may be read past the closing brace that ends a load.
  static constexpr int kChunk = 16384;

  void NextToken(StyleToken& t);
  // Once every byte of the chunk has been read: refills it with what the stream has ready (waiting for
  // one byte at least); false when nothing came.
  bool Fill();
  // The next byte without reading it, or -1 at the end.
  int Peek() { return pos_ < end_ || Fill() ? static_cast<unsigned char>(*pos_) : -1; }
  // Reads the byte at pos_ with the line and column rules.
  void ReadCounted();
  // Reads bytes while table[byte] is set, appending them to text (when given); columns count.
  void ReadRun(const bool* table, std::string* text);
  void ReadValue(std::string& text);
  void SkipLineComment();
  void SkipBlockComment();

  std::streambuf& in_;
  char buffer_[kChunk];
  const char* pos_ = buffer_;
  const char* end_ = buffer_;
  int line_ = 1;
  int column_ = 1;
  bool pair_pending_ = false;
  StyleToken current_;
  bool has_current_ = false;
  size_t errors_ = 0;
};

}  // namespace gu
