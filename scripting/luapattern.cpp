#include "scripting/luapattern.h"

#include <cctype>
#include <cstddef>
#include <cstring>

#include "scripting/luabudget.h"

namespace {

// Steps between two looks at the clock.
constexpr unsigned kStepsPerCheck = 1 << 14;
// Nested calls of the matcher: each quantifier, capture and optional item of a pattern nests one.
constexpr int kMaxDepth = 200;
constexpr int kMaxCaptures = 32;
constexpr ptrdiff_t kOpenCapture = -1;
constexpr ptrdiff_t kPositionCapture = -2;

struct Capture {
  const char* start;
  ptrdiff_t length;  // or kOpenCapture, kPositionCapture
};

// One match attempt: the subject, the pattern's end, the captures made so far. Errors leave by a
// Lua error, so it holds nothing that needs a destructor.
struct Matcher {
  lua_State* L;
  const char* subject;
  const char* subject_end;
  const char* pattern_end;
  int depth;
  int captures;
  unsigned steps;
  Capture capture[kMaxCaptures];
};

void Step(Matcher* m, unsigned steps = 1) {
  m->steps += steps;
  if (m->steps >= kStepsPerCheck) {
    m->steps = 0;
    CheckScriptTime(m->L);
  }
}

unsigned char Byte(const char* p) {
  return static_cast<unsigned char>(*p);
}

// Whether c is in the class named by letter (a, c, d, l, p, s, u, w, x, z; upper case for the
// complement); any other letter stands for itself.
bool InClass(int c, int letter) {
  bool in = false;
  switch (std::tolower(letter)) {
    case 'a':
      in = std::isalpha(c);
      break;
    case 'c':
      in = std::iscntrl(c);
      break;
    case 'd':
      in = std::isdigit(c);
      break;
    case 'l':
      in = std::islower(c);
      break;
    case 'p':
      in = std::ispunct(c);
      break;
    case 's':
      in = std::isspace(c);
      break;
    case 'u':
      in = std::isupper(c);
      break;
    case 'w':
      in = std::isalnum(c);
      break;
    case 'x':
      in = std::isxdigit(c);
      break;
    case 'z':
      in = c == 0;
      break;
    default:
      return letter == c;
  }
  return std::isupper(letter) ? !in : in;
}

// The end of the single-character item at p: "%x", a "[...]" set or one character.
const char* ItemEnd(Matcher* m, const char* p) {
  if (*p == '%') {
    if (p + 1 >= m->pattern_end) luaL_error(m->L, "malformed pattern (ends with '%%')");
    return p + 2;
  }
  if (*p != '[') return p + 1;
  const char* q = p + 1;
  if (q < m->pattern_end && *q == '^') ++q;
  // The first character of a set is a member even when it is ']'.
  do {
    if (q >= m->pattern_end) luaL_error(m->L, "malformed pattern (missing ']')");
    if (*q++ == '%' && q < m->pattern_end) ++q;
  } while (q >= m->pattern_end || *q != ']');
  return q + 1;
}

// Whether c is in the set from '[' at p to its ']' at last.
bool InSet(int c, const char* p, const char* last) {
  bool complement = p[1] == '^';
  p += complement ? 2 : 1;
  while (p < last) {
    if (*p == '%' && p + 1 < last) {
      if (InClass(c, Byte(p + 1))) return !complement;
      p += 2;
    } else if (p + 2 < last && p[1] == '-') {
      if (Byte(p) <= c && c <= Byte(p + 2)) return !complement;
      p += 3;
    } else {
      if (Byte(p) == c) return !complement;
      ++p;
    }
  }
  return complement;
}

// Whether the subject character at s matches the item from p to end.
bool ItemMatches(const Matcher* m, const char* s, const char* p, const char* end) {
  if (s >= m->subject_end) return false;
  int c = Byte(s);
  switch (*p) {
    case '.':
      return true;
    case '%':
      return InClass(c, Byte(p + 1));
    case '[':
      return InSet(c, p, end - 1);
    default:
      return Byte(p) == c;
  }
}

const char* Match(Matcher* m, const char* s, const char* p);

// The match of the rest after as many repeats of the item as fit, then fewer.
const char* Greedy(Matcher* m, const char* s, const char* p, const char* item_end) {
  ptrdiff_t count = 0;
  while (ItemMatches(m, s + count, p, item_end)) {
    ++count;
    Step(m);
  }
  for (; count >= 0; --count) {
    if (const char* end = Match(m, s + count, item_end + 1)) return end;
  }
  return nullptr;
}

// The match of the rest after as few repeats of the item as work.
const char* Lazy(Matcher* m, const char* s, const char* p, const char* item_end) {
  for (;;) {
    if (const char* end = Match(m, s, item_end + 1)) return end;
    if (!ItemMatches(m, s, p, item_end)) return nullptr;
    ++s;
  }
}

const char* OpenCapture(Matcher* m, const char* s, const char* p, ptrdiff_t length) {
  if (m->captures >= kMaxCaptures) luaL_error(m->L, "too many captures");
  m->capture[m->captures] = {s, length};
  ++m->captures;
  const char* end = Match(m, s, p);
  if (!end) --m->captures;
  return end;
}

const char* CloseCapture(Matcher* m, const char* s, const char* p) {
  int open = m->captures - 1;
  while (open >= 0 && m->capture[open].length != kOpenCapture) --open;
  if (open < 0) luaL_error(m->L, "invalid pattern capture");
  m->capture[open].length = s - m->capture[open].start;
  const char* end = Match(m, s, p);
  if (!end) m->capture[open].length = kOpenCapture;
  return end;
}

// %bxy at p: a run from x to its matching y.
const char* Balanced(Matcher* m, const char* s, const char* p) {
  if (m->pattern_end - p < 4) luaL_error(m->L, "unbalanced pattern");
  if (s >= m->subject_end || *s != p[2]) return nullptr;
  int open = 1;
  for (const char* q = s + 1; q < m->subject_end; ++q) {
    Step(m);
    if (*q == p[3]) {
      if (--open == 0) return q + 1;
    } else if (*q == p[2]) {
      ++open;
    }
  }
  return nullptr;
}

// The length of capture n (from "%1" to "%9") of a back reference, checked.
const Capture& Captured(Matcher* m, int digit) {
  int n = digit - '1';
  if (n < 0 || n >= m->captures || m->capture[n].length == kOpenCapture) {
    luaL_error(m->L, "invalid capture index");
  }
  return m->capture[n];
}

const char* Match(Matcher* m, const char* s, const char* p) {
  Step(m);
  if (++m->depth > kMaxDepth) luaL_error(m->L, "pattern too complex");
  const char* end = nullptr;
  for (;;) {
    if (p >= m->pattern_end) {
      end = s;
      break;
    }
    if (*p == '(') {
      end = p + 1 < m->pattern_end && p[1] == ')' ? OpenCapture(m, s, p + 2, kPositionCapture)
                                                  : OpenCapture(m, s, p + 1, kOpenCapture);
      break;
    }
    if (*p == ')') {
      end = CloseCapture(m, s, p + 1);
      break;
    }
    if (*p == '$' && p + 1 == m->pattern_end) {
      end = s == m->subject_end ? s : nullptr;
      break;
    }
    if (*p == '%' && p + 1 < m->pattern_end) {
      char kind = p[1];
      if (kind == 'b') {
        s = Balanced(m, s, p);
        if (!s) break;
        p += 4;
        continue;
      }
      if (kind == 'f') {
        p += 2;
        if (p >= m->pattern_end || *p != '[') luaL_error(m->L, "missing '[' after '%%f' in pattern");
        const char* set_end = ItemEnd(m, p);
        int before = s == m->subject ? 0 : Byte(s - 1);
        int at = s < m->subject_end ? Byte(s) : 0;
        if (InSet(before, p, set_end - 1) || !InSet(at, p, set_end - 1)) break;
        p = set_end;
        continue;
      }
      if (std::isdigit(static_cast<unsigned char>(kind))) {
        const Capture& c = Captured(m, kind);
        // A position capture matches no text.
        if (c.length < 0) break;
        Step(m, static_cast<unsigned>(c.length));
        if (m->subject_end - s < c.length || std::memcmp(c.start, s, static_cast<size_t>(c.length)) != 0)
          break;
        s += c.length;
        p += 2;
        continue;
      }
    }
    const char* item_end = ItemEnd(m, p);
    char quantifier = item_end < m->pattern_end ? *item_end : '\0';
    if (quantifier == '?') {
      if (ItemMatches(m, s, p, item_end) && (end = Match(m, s + 1, item_end + 1))) break;
      p = item_end + 1;
      continue;
    }
    if (quantifier == '*') {
      end = Greedy(m, s, p, item_end);
      break;
    }
    if (quantifier == '+') {
      end = ItemMatches(m, s, p, item_end) ? Greedy(m, s + 1, p, item_end) : nullptr;
      break;
    }
    if (quantifier == '-') {
      end = Lazy(m, s, p, item_end);
      break;
    }
    if (!ItemMatches(m, s, p, item_end)) break;
    ++s;
    p = item_end;
  }
  --m->depth;
  return end;
}

void Start(Matcher* m, lua_State* L, const char* subject, size_t subject_size, const char* pattern,
           size_t pattern_size) {
  m->L = L;
  m->subject = subject;
  m->subject_end = subject + subject_size;
  m->pattern_end = pattern + pattern_size;
  m->depth = 0;
  m->captures = 0;
  m->steps = 0;
}

// Pushes capture i, or the whole match from s to e when the pattern has no captures.
void PushCapture(Matcher* m, int i, const char* s, const char* e) {
  if (i >= m->captures) {
    if (i != 0) luaL_error(m->L, "invalid capture index");
    lua_pushlstring(m->L, s, static_cast<size_t>(e - s));
    return;
  }
  const Capture& c = m->capture[i];
  if (c.length == kOpenCapture) luaL_error(m->L, "unfinished capture");
  if (c.length == kPositionCapture) {
    lua_pushinteger(m->L, c.start - m->subject + 1);
  } else {
    lua_pushlstring(m->L, c.start, static_cast<size_t>(c.length));
  }
}

// Pushes every capture (the whole match when there are none and s is given); returns their count.
int PushCaptures(Matcher* m, const char* s, const char* e) {
  int count = m->captures == 0 && s ? 1 : m->captures;
  luaL_checkstack(m->L, count, "too many captures");
  for (int i = 0; i < count; ++i) PushCapture(m, i, s, e);
  return count;
}

// A Lua string position (negative from the end) as an offset from 0, held to 0..size.
size_t Offset(lua_Integer position, size_t size) {
  if (position < 0) position += static_cast<lua_Integer>(size) + 1;
  if (position <= 1) return 0;
  return static_cast<size_t>(position) - 1 < size ? static_cast<size_t>(position) - 1 : size;
}

// The first place of needle in the subject from its offset, comparing byte runs with counted steps.
const char* FindPlain(Matcher* m, const char* from, const char* needle, size_t size) {
  if (size == 0) return from;
  for (const char* s = from; static_cast<size_t>(m->subject_end - s) >= size; ++s) {
    const void* first = std::memchr(s, *needle, static_cast<size_t>(m->subject_end - s) - size + 1);
    if (!first) return nullptr;
    s = static_cast<const char*>(first);
    Step(m, static_cast<unsigned>(size));
    if (std::memcmp(s, needle, size) == 0) return s;
  }
  return nullptr;
}

int FindOrMatch(lua_State* L, bool find) {
  size_t size = 0;
  size_t pattern_size = 0;
  const char* subject = luaL_checklstring(L, 1, &size);
  const char* pattern = luaL_checklstring(L, 2, &pattern_size);
  size_t from = Offset(luaL_optinteger(L, 3, 1), size);
  Matcher m;
  Start(&m, L, subject, size, pattern, pattern_size);
  if (find && (lua_toboolean(L, 4) || !std::strpbrk(pattern, "^$*+?.([%-"))) {
    if (const char* at = FindPlain(&m, subject + from, pattern, pattern_size)) {
      lua_pushinteger(L, at - subject + 1);
      lua_pushinteger(L, static_cast<lua_Integer>(at - subject + pattern_size));
      return 2;
    }
    lua_pushnil(L);
    return 1;
  }
  bool anchored = pattern_size > 0 && *pattern == '^';
  const char* s = subject + from;
  do {
    m.captures = 0;
    m.depth = 0;
    if (const char* end = Match(&m, s, pattern + (anchored ? 1 : 0))) {
      if (!find) return PushCaptures(&m, s, end);
      lua_pushinteger(L, s - subject + 1);
      lua_pushinteger(L, end - subject);
      return PushCaptures(&m, nullptr, nullptr) + 2;
    }
  } while (s++ < m.subject_end && !anchored);
  lua_pushnil(L);
  return 1;
}

// The iterator of gmatch: subject, pattern and the next offset in upvalues 1 to 3.
int GmatchNext(lua_State* L) {
  size_t size = 0;
  size_t pattern_size = 0;
  const char* subject = lua_tolstring(L, lua_upvalueindex(1), &size);
  const char* pattern = lua_tolstring(L, lua_upvalueindex(2), &pattern_size);
  Matcher m;
  Start(&m, L, subject, size, pattern, pattern_size);
  for (const char* s = subject + lua_tointeger(L, lua_upvalueindex(3)); s <= m.subject_end; ++s) {
    m.captures = 0;
    m.depth = 0;
    if (const char* end = Match(&m, s, pattern)) {
      // An empty match moves on one character.
      lua_pushinteger(L, end - subject + (end == s ? 1 : 0));
      lua_replace(L, lua_upvalueindex(3));
      return PushCaptures(&m, s, end);
    }
  }
  return 0;
}

// Adds the replacement of the match from s to e to the buffer.
void AddReplacement(Matcher* m, luaL_Buffer* out, const char* s, const char* e) {
  lua_State* L = m->L;
  if (lua_type(L, 3) == LUA_TNUMBER || lua_type(L, 3) == LUA_TSTRING) {
    size_t size = 0;
    const char* text = lua_tolstring(L, 3, &size);
    Step(m, static_cast<unsigned>(size));
    for (size_t i = 0; i < size; ++i) {
      if (text[i] != '%' || i + 1 == size) {
        luaL_addchar(out, text[i]);
        continue;
      }
      char c = text[++i];
      if (!std::isdigit(static_cast<unsigned char>(c))) {
        luaL_addchar(out, c);
      } else if (c == '0') {
        luaL_addlstring(out, s, static_cast<size_t>(e - s));
      } else {
        PushCapture(m, c - '1', s, e);
        luaL_addvalue(out);
      }
    }
    return;
  }
  if (lua_isfunction(L, 3)) {
    lua_pushvalue(L, 3);
    int count = PushCaptures(m, s, e);
    lua_call(L, count, 1);
  } else {
    PushCapture(m, 0, s, e);
    lua_gettable(L, 3);
  }
  if (!lua_toboolean(L, -1)) {
    lua_pop(L, 1);
    luaL_addlstring(out, s, static_cast<size_t>(e - s));
    return;
  }
  if (!lua_isstring(L, -1)) luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
  luaL_addvalue(out);
}

}  // namespace

int BoundedFind(lua_State* L) {
  return FindOrMatch(L, true);
}

int BoundedMatch(lua_State* L) {
  return FindOrMatch(L, false);
}

int BoundedGmatch(lua_State* L) {
  luaL_checkstring(L, 1);
  luaL_checkstring(L, 2);
  lua_settop(L, 2);
  lua_pushinteger(L, 0);
  lua_pushcclosure(L, GmatchNext, 3);
  return 1;
}

int BoundedGsub(lua_State* L) {
  size_t size = 0;
  size_t pattern_size = 0;
  const char* subject = luaL_checklstring(L, 1, &size);
  const char* pattern = luaL_checklstring(L, 2, &pattern_size);
  int replacement = lua_type(L, 3);
  luaL_argcheck(L,
                replacement == LUA_TNUMBER || replacement == LUA_TSTRING || replacement == LUA_TFUNCTION ||
                    replacement == LUA_TTABLE,
                3, "string/function/table expected");
  lua_Integer most = luaL_optinteger(L, 4, static_cast<lua_Integer>(size) + 1);
  bool anchored = pattern_size > 0 && *pattern == '^';
  if (anchored) {
    ++pattern;
    --pattern_size;
  }
  Matcher m;
  Start(&m, L, subject, size, pattern, pattern_size);
  luaL_Buffer out;
  luaL_buffinit(L, &out);
  lua_Integer count = 0;
  const char* s = subject;
  while (count < most) {
    m.captures = 0;
    m.depth = 0;
    const char* end = Match(&m, s, pattern);
    if (end) {
      ++count;
      AddReplacement(&m, &out, s, end);
    }
    if (end && end > s) {
      s = end;
    } else if (s < m.subject_end) {
      luaL_addchar(&out, *s++);
    } else {
      break;
    }
    if (anchored) break;
  }
  Step(&m, static_cast<unsigned>((m.subject_end - s) / 64));
  luaL_addlstring(&out, s, static_cast<size_t>(m.subject_end - s));
  luaL_pushresult(&out);
  lua_pushinteger(L, count);
  return 2;
}
