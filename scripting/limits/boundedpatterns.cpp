// The bounded pattern matcher: a loop over choice points kept in the script's memory, its steps counted.
#include "scripting/limits/boundedpatterns.h"

// For the class tables of the C library (__ctype_b_loc).
#include <ctype.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "scripting/limits/timeandmemory.h"

namespace {

constexpr ptrdiff_t kOpenCapture = -1;
constexpr ptrdiff_t kPositionCapture = -2;

// The C library's table of class bits for the current locale (glibc's __ctype_b_loc), read once a call:
// the matcher asks it for every byte it tries, which a call of isalpha would cost.
using CType = const unsigned short*;

struct Capture {
  const char* start;
  ptrdiff_t length;  // or kOpenCapture, kPositionCapture
};

// What a choice point does when the match after it fails: skip an optional item, take one repeat
// fewer (greedy) or one more (lazy), or undo a capture opened or closed on the way.
enum class Retry : unsigned char { kSkip, kFewer, kMore, kUnopen, kUnclose };

// For kSkip the place to go on from (s, p); for kFewer and kMore the item from p to item_end
// repeated from s, with the repeats to try next in count (kFewer); for kUnclose the capture in count.
struct Choice {
  const char* s;
  const char* p;
  const char* item_end;
  ptrdiff_t count;
  Retry retry;
};

// One match attempt: the subject, the pattern's end, the captures made so far and the choice points
// left. Errors leave by a Lua error, so it holds nothing that needs a destructor.
struct Matcher {
  lua_State* L;
  const char* subject;
  const char* subject_end;
  const char* pattern_end;
  CType ctype;
  int captures;
  size_t steps;
  int slot;
  Choice* choices;
  size_t held;
  size_t room;
  Capture capture[kMaxCaptures];
  Choice inline_choices[kInlineChoices];
};

void Step(Matcher* m, size_t steps = 1) {
  m->steps += steps;
  if (m->steps >= kStepsPerCheck) {
    m->steps = 0;
    CheckScriptTime(m->L);
  }
}

unsigned char Byte(const char* p) {
  return static_cast<unsigned char>(*p);
}

// The class bits of the C library's tables (what isalpha and the others read) that the class letter
// names, the small or the capital letter; 0 for 'z' and any other letter.
int ClassBits(int letter) {
  // Setting bit 5 makes an ASCII capital its small letter and keeps every other class letter apart.
  switch (letter | 0x20) {
    case 'a':
      return _ISalpha;
    case 'c':
      return _IScntrl;
    case 'd':
      return _ISdigit;
    case 'l':
      return _ISlower;
    case 'p':
      return _ISpunct;
    case 's':
      return _ISspace;
    case 'u':
      return _ISupper;
    case 'w':
      return _ISalnum;
    case 'x':
      return _ISxdigit;
    default:
      return 0;
  }
}

// Whether c is in the class named by letter (a, c, d, l, p, s, u, w, x, z; a capital for the
// complement), read in the current locale's table; any other letter stands for itself.
bool InClass(CType ctype, int c, int letter) {
  bool in = false;
  if (int bits = ClassBits(letter)) {
    in = (ctype[c] & bits) != 0;
  } else if ((letter | 0x20) == 'z') {
    in = c == 0;
  } else {
    return letter == c;
  }
  return (letter & 0x20) != 0 ? in : !in;
}

// The end of the item at p that is a "%x" or a "[...]" set.
const char* ClassOrSetEnd(Matcher* m, const char* p) {
  if (*p == '%') {
    if (p + 1 >= m->pattern_end) luaL_error(m->L, "malformed pattern (ends with '%%')");
    return p + 2;
  }
  const char* q = p + 1;
  if (q < m->pattern_end && *q == '^') ++q;
  // The first character of a set is a member even when it is ']'.
  do {
    if (q >= m->pattern_end) luaL_error(m->L, "malformed pattern (missing ']')");
    if (*q++ == '%' && q < m->pattern_end) ++q;
  } while (q >= m->pattern_end || *q != ']');
  return q + 1;
}

// The end of the single-character item at p: "%x", a "[...]" set or one character (found here
// without a call: the matcher asks at every step).
inline const char* ItemEnd(Matcher* m, const char* p) {
  return *p == '%' || *p == '[' ? ClassOrSetEnd(m, p) : p + 1;
}

// Whether c is in the set from '[' at p to its ']' at last. A '%' takes the next character as a
// class even when that is the closing ']' (after a range ending in "%"), as in Lua 5.1.
bool InSet(CType ctype, int c, const char* p, const char* last) {
  bool in = true;
  if (p[1] == '^') {
    in = false;
    ++p;
  }
  while (++p < last) {
    if (*p == '%') {
      ++p;
      if (InClass(ctype, c, Byte(p))) return in;
    } else if (p[1] == '-' && p + 2 < last) {
      p += 2;
      if (Byte(p - 2) <= c && c <= Byte(p)) return in;
    } else if (Byte(p) == c) {
      return in;
    }
  }
  return !in;
}

// Whether c matches the item "%x" or "[...]" from p to end.
bool InClassOrSet(CType ctype, int c, const char* p, const char* end) {
  return *p == '%' ? InClass(ctype, c, Byte(p + 1)) : InSet(ctype, c, p, end - 1);
}

// Whether the subject character at s matches the item from p to end.
inline bool ItemMatches(const Matcher* m, const char* s, const char* p, const char* end) {
  if (s >= m->subject_end) return false;
  switch (*p) {
    case '.':
      return true;
    case '%':
    case '[':
      return InClassOrSet(m->ctype, Byte(s), p, end);
    default:
      return *p == *s;
  }
}

// How many times in a row the item from p to item_end matches from s: a class by its table bits and
// "." at once, without asking for each byte what the item is.
ptrdiff_t Repeats(const Matcher* m, const char* s, const char* p, const char* item_end) {
  ptrdiff_t most = m->subject_end - s;
  if (*p == '.') return most;
  ptrdiff_t count = 0;
  if (int bits = *p == '%' ? ClassBits(Byte(p + 1)) : 0) {
    bool in = (p[1] & 0x20) != 0;
    while (count < most && ((m->ctype[Byte(s + count)] & bits) != 0) == in) ++count;
    return count;
  }
  while (ItemMatches(m, s + count, p, item_end)) ++count;
  return count;
}

// Grows the room for choice points: the new block is a userdata in the call's stack slot, so a Lua
// error (the time limit, a malformed pattern) leaves nothing to free.
void Grow(Matcher* m) {
  size_t room = m->room * 2;
  void* block = lua_newuserdata(m->L, room * sizeof(Choice));
  std::memcpy(block, m->choices, m->held * sizeof(Choice));
  lua_replace(m->L, m->slot);
  m->choices = static_cast<Choice*>(block);
  m->room = room;
}

void Push(Matcher* m, Retry retry, const char* s, const char* p, const char* item_end, ptrdiff_t count) {
  if (m->held == m->room) Grow(m);
  m->choices[m->held++] = {s, p, item_end, count, retry};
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

// Matches the pattern from p at s, leaving a choice point at each place where another way is left;
// the end of the match, or null at the first item that fails.
const char* Advance(Matcher* m, const char* s, const char* p) {
  Step(m);
  for (;;) {
    if (p >= m->pattern_end) return s;
    switch (*p) {
      case '(': {
        if (m->captures >= kMaxCaptures) luaL_error(m->L, "too many captures");
        bool position = p[1] == ')';
        m->capture[m->captures++] = {s, position ? kPositionCapture : kOpenCapture};
        Push(m, Retry::kUnopen, s, p, p, 0);
        p += position ? 2 : 1;
        continue;
      }
      case ')': {
        int open = m->captures - 1;
        while (open >= 0 && m->capture[open].length != kOpenCapture) --open;
        if (open < 0) luaL_error(m->L, "invalid pattern capture");
        m->capture[open].length = s - m->capture[open].start;
        Push(m, Retry::kUnclose, s, p, p, open);
        ++p;
        continue;
      }
      case '$':
        if (p + 1 == m->pattern_end) return s == m->subject_end ? s : nullptr;
        break;
      case '%':
        if (p[1] == 'b') {
          s = Balanced(m, s, p);
          if (!s) return nullptr;
          p += 4;
          continue;
        }
        if (p[1] == 'f') {
          p += 2;
          if (*p != '[') luaL_error(m->L, "missing '[' after '%%f' in pattern");
          const char* set_end = ItemEnd(m, p);
          int before = s == m->subject ? 0 : Byte(s - 1);
          if (InSet(m->ctype, before, p, set_end - 1) || !InSet(m->ctype, Byte(s), p, set_end - 1))
            return nullptr;
          p = set_end;
          continue;
        }
        if (m->ctype[Byte(p + 1)] & _ISdigit) {
          const Capture& c = Captured(m, p[1]);
          // A position capture matches no text.
          if (c.length < 0) return nullptr;
          Step(m, static_cast<size_t>(c.length));
          if (m->subject_end - s < c.length || std::memcmp(c.start, s, static_cast<size_t>(c.length)) != 0)
            return nullptr;
          s += c.length;
          p += 2;
          continue;
        }
        break;
      default:
        break;
    }
    const char* item_end = ItemEnd(m, p);
    bool matches = ItemMatches(m, s, p, item_end);
    switch (*item_end) {
      case '?':
        if (matches) Push(m, Retry::kSkip, s++, item_end + 1, item_end, 0);
        p = item_end + 1;
        continue;
      case '+':
        if (!matches) return nullptr;
        ++s;
        [[fallthrough]];
      case '*': {
        ptrdiff_t count = Repeats(m, s, p, item_end);
        Step(m, static_cast<size_t>(count));
        if (count > 0) Push(m, Retry::kFewer, s, p, item_end, count - 1);
        s += count;
        p = item_end + 1;
        continue;
      }
      case '-':
        Push(m, Retry::kMore, s, p, item_end, 0);
        p = item_end + 1;
        continue;
      default:
        if (!matches) return nullptr;
        ++s;
        p = item_end;
    }
  }
}

// Undoes the captures made since the last choice point left another way, and takes that way: false
// when none is left.
bool Backtrack(Matcher* m, const char** s, const char** p) {
  for (; m->held > 0; --m->held) {
    Choice& c = m->choices[m->held - 1];
    // The ways in the order a lazy or greedy repeat most often leaves them.
    if (c.retry == Retry::kMore) {
      if (!ItemMatches(m, c.s, c.p, c.item_end)) continue;
      *s = ++c.s;
      *p = c.item_end + 1;
      return true;
    }
    if (c.retry == Retry::kFewer) {
      *s = c.s + c.count;
      *p = c.item_end + 1;
      if (c.count-- == 0) --m->held;
      return true;
    }
    if (c.retry == Retry::kSkip) {
      *s = c.s;
      *p = c.p;
      --m->held;
      return true;
    }
    if (c.retry == Retry::kUnopen) {
      --m->captures;
    } else {
      m->capture[c.count].length = kOpenCapture;
    }
  }
  return false;
}

// The end of the first match of the pattern from p at s, trying the ways in the order of Lua's own
// recursive matcher (so the same match, the same captures and the same errors); null when none.
const char* Match(Matcher* m, const char* s, const char* p) {
  m->captures = 0;
  m->held = 0;
  for (;;) {
    if (const char* end = Advance(m, s, p)) return end;
    if (!Backtrack(m, &s, &p)) return nullptr;
  }
}

// Readies a match of the subject by the pattern up to its first zero byte (as in Lua 5.1), with its
// choice points beyond the first few in a userdata at stack index slot.
void Start(Matcher* m, lua_State* L, const char* subject, size_t subject_size, const char* pattern,
           int slot) {
  m->L = L;
  m->subject = subject;
  m->subject_end = subject + subject_size;
  m->pattern_end = pattern + std::strlen(pattern);
  m->ctype = *__ctype_b_loc();
  m->captures = 0;
  m->steps = 0;
  m->slot = slot;
  m->choices = m->inline_choices;
  m->held = 0;
  m->room = kInlineChoices;
}

// Pushes the slot Start wants for the choice points; returns its index.
int PushChoiceSlot(lua_State* L) {
  lua_pushnil(L);
  return lua_gettop(L);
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

// The first place of needle in the subject from `from` to `end`, comparing byte runs with counted
// steps.
const char* FindPlain(lua_State* L, const char* from, const char* end, const char* needle, size_t size) {
  if (size == 0) return from;
  size_t steps = 0;
  for (const char* s = from; static_cast<size_t>(end - s) >= size; ++s) {
    s = static_cast<const char*>(std::memchr(s, *needle, static_cast<size_t>(end - s) - size + 1));
    if (!s) return nullptr;
    steps += size;
    if (steps >= kStepsPerCheck) {
      steps = 0;
      CheckScriptTime(L);
    }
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
  if (find && (lua_toboolean(L, 4) || !std::strpbrk(pattern, "^$*+?.([%-"))) {
    if (const char* at = FindPlain(L, subject + from, subject + size, pattern, pattern_size)) {
      lua_pushinteger(L, at - subject + 1);
      lua_pushinteger(L, static_cast<lua_Integer>(at - subject + pattern_size));
      return 2;
    }
    lua_pushnil(L);
    return 1;
  }
  Matcher m;
  Start(&m, L, subject, size, pattern, PushChoiceSlot(L));
  bool anchored = pattern_size > 0 && *pattern == '^';
  const char* s = subject + from;
  do {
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
  const char* subject = lua_tolstring(L, lua_upvalueindex(1), &size);
  const char* pattern = lua_tostring(L, lua_upvalueindex(2));
  Matcher m;
  Start(&m, L, subject, size, pattern, PushChoiceSlot(L));
  for (const char* s = subject + lua_tointeger(L, lua_upvalueindex(3)); s <= m.subject_end; ++s) {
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
    Step(m, static_cast<size_t>(size));
    for (size_t i = 0; i < size; ++i) {
      if (text[i] != '%') {
        luaL_addchar(out, text[i]);
        continue;
      }
      // A '%' at the end takes the zero byte that ends every Lua string, as in Lua 5.1.
      char c = text[++i];
      if (!(m->ctype[static_cast<unsigned char>(c)] & _ISdigit)) {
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

const size_t kChoiceBytes = sizeof(Choice);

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
  const char* subject = luaL_checklstring(L, 1, &size);
  const char* pattern = luaL_checkstring(L, 2);
  int replacement = lua_type(L, 3);
  // The count is read before the replacement is checked, and cut to an int, as in Lua 5.1.
  auto most =
      static_cast<int32_t>(static_cast<uint32_t>(luaL_optinteger(L, 4, static_cast<lua_Integer>(size) + 1)));
  luaL_argcheck(L,
                replacement == LUA_TNUMBER || replacement == LUA_TSTRING || replacement == LUA_TFUNCTION ||
                    replacement == LUA_TTABLE,
                3, "string/function/table expected");
  bool anchored = *pattern == '^';
  if (anchored) ++pattern;
  Matcher m;
  Start(&m, L, subject, size, pattern, PushChoiceSlot(L));
  luaL_Buffer out;
  luaL_buffinit(L, &out);
  int32_t count = 0;
  const char* s = subject;
  while (count < most) {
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
  Step(&m, static_cast<size_t>((m.subject_end - s) / 64));
  luaL_addlstring(&out, s, static_cast<size_t>(m.subject_end - s));
  luaL_pushresult(&out);
  lua_pushinteger(L, count);
  return 2;
}
