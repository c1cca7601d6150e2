#include "glhelper/config/stylereader.h"

#include "utils/log.h"

namespace gu {
namespace {

constexpr int kEof = std::char_traits<char>::eof();

bool IsSpace(int c) {
  return c == 9 || c == 10 || c == 13 || c == 32;
}
bool IsLineBreak(int c) {
  return c == 10 || c == 13;
}
bool IsWordByte(int c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

}  // namespace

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

// CR LF and LF CR count as one line break; CR CR and LF LF as two. Inline: it runs once per input byte.
inline int StyleReader::ReadByte() {
  int c = in_.sbumpc();
  if (c == kEof) return c;
  if (pair_pending_) {
    pair_pending_ = false;
  } else if (IsLineBreak(c)) {
    ++line_;
    column_ = 1;
    int next = PeekByte();
    if (IsLineBreak(next) && next != c) pair_pending_ = true;
  } else {
    ++column_;
  }
  return c;
}

StyleToken StyleReader::NextToken() {
  for (;;) {
    while (IsSpace(PeekByte())) ReadByte();
    StyleToken t;
    if (PeekByte() == kEof) return t;
    t.line = line_;
    t.column = column_;
    int c = ReadByte();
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
        int next = PeekByte();
        if (next == '/') {
          // The rest of the line goes uncounted.
          for (int b = in_.sbumpc(); b != kEof && b != '\n'; b = in_.sbumpc()) {
          }
          ++line_;
          column_ = 1;
          continue;
        }
        if (next == '*') {
          // The opening "*" is the first byte searched, so "/*/" is a whole comment.
          for (int b = ReadByte(); b != kEof; b = ReadByte()) {
            if (b == '*' && PeekByte() == '/') {
              ReadByte();
              break;
            }
          }
          continue;
        }
        t.kind = StyleToken::kSlash;
        break;
      }
      case '=':
        t.kind = StyleToken::kValue;
        while (PeekByte() != ';' && PeekByte() != kEof) {
          int b = ReadByte();
          if (b == '\\') {
            b = ReadByte();
            if (b == kEof) break;
          }
          t.text += static_cast<char>(b);
        }
        return t;
      default:
        t.kind = StyleToken::kWord;
        t.text += static_cast<char>(c);
        while (IsWordByte(PeekByte())) t.text += static_cast<char>(ReadByte());
        return t;
    }
    t.text = static_cast<char>(c);
    return t;
  }
}

}  // namespace gu
