#include "glhelper/config/stylereader.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "utils/log.h"

namespace gu {
namespace {

constexpr int kEof = -1;

// Byte classes, as tables indexed by the byte.
template <class F>
constexpr std::array<bool, 256> Table(F member) {
  std::array<bool, 256> t{};
  for (int c = 0; c < 256; ++c) t[c] = member(c);
  return t;
}
constexpr bool IsLineBreak(int c) {
  return c == '\n' || c == '\r';
}
// Whitespace that is not a line break.
constexpr auto kBlank = Table([](int c) { return c == ' ' || c == '\t'; });
constexpr auto kWordByte = Table([](int c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
});
// Value bytes taken as they come.
constexpr auto kValuePlain = Table([](int c) { return c != ';' && c != '\\' && !IsLineBreak(c); });
// Block comment bytes that can neither end it nor start a line.
constexpr auto kCommentPlain = Table([](int c) { return c != '*' && !IsLineBreak(c); });

}  // namespace

// As NextToken reads a word: a first byte that starts no other token, then word bytes.
bool IsStyleWord(const std::string& text) {
  if (text.empty() || text[0] == '\0' || std::strchr(" \t\n\r.{};/=", text[0])) return false;
  return std::all_of(text.begin() + 1, text.end(),
                     [](char c) { return kWordByte[static_cast<unsigned char>(c)]; });
}

bool IsStylePath(const std::string& path) {
  for (size_t start = 0;;) {
    const size_t slash = std::min(path.find('/', start), path.size());
    if (!IsStyleWord(path.substr(start, slash - start))) return false;
    if (slash == path.size()) return true;
    start = slash + 1;
  }
}

std::string StyleToken::Position() const {
  if (kind == kEnd) return "EOF";
  return "line " + std::to_string(line) + " , column " + std::to_string(column);
}

StyleReader::~StyleReader() {
  if (errors_ > kMaxErrorLines)
    utils::ErrLine(" parsing errors not shown: " + std::to_string(errors_ - kMaxErrorLines));
}

void StyleReader::Error(const StyleToken& token, const std::string& message) {
  if (++errors_ > kMaxErrorLines) return;
  utils::ErrLine(" parsing error at " + token.Position() + " got " + token.text + " message:" + message);
}

bool StyleReader::Fill() {
  // Called only when every byte of the chunk has been read.
  pos_ = end_ = buffer_;
  std::streamsize ready = in_.in_avail();
  if (ready <= 0) {
    if (in_.sgetc() == std::char_traits<char>::eof()) return false;
    ready = std::max<std::streamsize>(in_.in_avail(), 1);
  }
  end_ += in_.sgetn(buffer_, std::min<std::streamsize>(ready, kChunk));
  return end_ != buffer_;
}

// CR LF and LF CR count as one line break; CR CR and LF LF as two.
void StyleReader::ReadCounted() {
  const int c = static_cast<unsigned char>(*pos_++);
  if (pair_pending_) {
    // Only a line break can be pending: it is the second byte of a pair.
    pair_pending_ = false;
  } else if (IsLineBreak(c)) {
    ++line_;
    column_ = 1;
    const int next = Peek();
    if (IsLineBreak(next) && next != c) pair_pending_ = true;
  } else {
    ++column_;
  }
}

void StyleReader::ReadRun(const bool* table, std::string* text) {
  for (;;) {
    const char* p = pos_;
    while (p < end_ && table[static_cast<unsigned char>(*p)]) ++p;
    if (text) text->append(pos_, p);
    column_ += static_cast<int>(p - pos_);
    pos_ = p;
    if (pos_ < end_ || !Fill()) return;
  }
}

// A backslash is dropped and the byte after it taken, whatever it is; the ";" is left for the next token.
void StyleReader::ReadValue(std::string& text) {
  for (;;) {
    ReadRun(kValuePlain.data(), &text);
    int c = Peek();
    if (c == kEof || c == ';') return;
    ReadCounted();
    if (c == '\\') {
      c = Peek();
      if (c == kEof) return;
      ReadCounted();
    }
    text.push_back(static_cast<char>(c));
  }
}

// The rest of the line, its line feed included, goes uncounted.
void StyleReader::SkipLineComment() {
  for (;;) {
    const void* lf = std::memchr(pos_, '\n', static_cast<size_t>(end_ - pos_));
    if (lf) {
      pos_ = static_cast<const char*>(lf) + 1;
      break;
    }
    pos_ = end_;
    if (!Fill()) break;
  }
  ++line_;
  column_ = 1;
}

// The opening "*" is the first byte searched, so "/*/" is a whole comment.
void StyleReader::SkipBlockComment() {
  for (;;) {
    ReadRun(kCommentPlain.data(), nullptr);
    const int c = Peek();
    if (c == kEof) return;
    ReadCounted();
    if (c == '*' && Peek() == '/') {
      ReadCounted();
      return;
    }
  }
}

void StyleReader::NextToken(StyleToken& t) {
  t.text.clear();
  for (;;) {
    for (;;) {
      ReadRun(kBlank.data(), nullptr);
      if (!IsLineBreak(Peek())) break;
      ReadCounted();
    }
    if (Peek() == kEof) {
      t.kind = StyleToken::kEnd;
      t.line = t.column = 0;
      return;
    }
    t.line = line_;
    t.column = column_;
    const char c = *pos_;
    ReadCounted();
    switch (c) {
      case '.':
        t.kind = StyleToken::kDot;
        break;
      case '{':
        t.kind = StyleToken::kOpen;
        break;
      case '}':
        t.kind = StyleToken::kClose;
        break;
      case ';':
        t.kind = StyleToken::kSemicolon;
        break;
      case '/': {
        const int next = Peek();
        if (next == '/') {
          SkipLineComment();
          continue;
        }
        if (next == '*') {
          SkipBlockComment();
          continue;
        }
        t.kind = StyleToken::kSlash;
        break;
      }
      case '=':
        t.kind = StyleToken::kValue;
        ReadValue(t.text);
        return;
      default:
        t.kind = StyleToken::kWord;
        t.text.push_back(c);
        ReadRun(kWordByte.data(), &t.text);
        return;
    }
    t.text.push_back(c);
    return;
  }
}

}  // namespace gu
