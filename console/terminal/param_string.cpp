#include "console/terminal/param_string.h"

#include <charconv>
#include <cstring>

// <term.h> defines a macro for every capability's long name; keep it last.
#include <curses.h>
#include <term.h>

namespace console {

std::string withoutPadding(const char* s) {
  std::string out;
  if (s == nullptr) return out;
  for (const char* p = s; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end != nullptr) {
        p = end;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

ParamString::ParamString(std::string_view cap) : cap_(cap) {
  simple_ = !cap_.empty() && compile();
  if (!simple_) pieces_.clear();
}

bool ParamString::compile() {
  Piece piece;
  int add = 0;
  const std::size_t n = cap_.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char ch = cap_[i];
    if (ch == '$' && i + 1 < n && cap_[i + 1] == '<') {
      // Padding is dropped from the expansion, up to the next '>' wherever it is; a parameter
      // inside it would be dropped too, which is terminfo's business.
      const std::size_t end = cap_.find('>', i);
      if (end != std::string::npos) {
        if (cap_.find('%', i) < end) return false;
        i = end;
        continue;
      }
      piece.literal += ch;
      continue;
    }
    if (ch != '%') {
      piece.literal += ch;
      continue;
    }
    if (i + 1 >= n) return false;
    const char op = cap_[++i];
    if (op == '%') {
      piece.literal += '%';
    } else if (op == 'i') {
      // %i adds one to the first two parameters from here on; terminfo versions differ on a
      // second one.
      if (add != 0) return false;
      add = 1;
    } else if (op == 'p' && i + 3 < n && (cap_[i + 1] == '1' || cap_[i + 1] == '2') &&
               cap_[i + 2] == '%' && cap_[i + 3] == 'd') {
      piece.param = cap_[i + 1] - '1';
      piece.add = add;
      pieces_.push_back(std::move(piece));
      piece = Piece{};
      i += 3;
    } else {
      return false;
    }
  }
  if (!piece.literal.empty()) pieces_.push_back(std::move(piece));
  return true;
}

void ParamString::appendTo(std::string& out, int p1, int p2) const {
  if (cap_.empty()) return;
  if (!simple_) {
    // tiparm takes a char* it does not change; it keeps padding, which is dropped here.
    out += withoutPadding(tiparm(const_cast<char*>(cap_.c_str()), p1, p2));
    return;
  }
  for (const Piece& p : pieces_) {
    out += p.literal;
    if (p.param < 0) continue;
    char digits[16];
    const int value = (p.param == 0 ? p1 : p2) + p.add;
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, static_cast<std::size_t>(end - digits));
  }
}

std::string ParamString::expand(int p1, int p2) const {
  std::string out;
  appendTo(out, p1, p2);
  return out;
}

std::size_t ParamString::simpleLength(int p1, int p2) const {
  std::size_t n = 0;
  for (const Piece& p : pieces_) {
    n += p.literal.size();
    if (p.param < 0) continue;
    long long value = static_cast<long long>(p.param == 0 ? p1 : p2) + p.add;
    if (value < 0) {
      ++n;  // the minus sign
      value = -value;
    }
    for (++n; value >= 10; value /= 10) ++n;
  }
  return n;
}

const std::string& ExpandedCap::cached(int p1, int p2) {
  const auto key = (static_cast<long long>(p1) << 32) ^ static_cast<unsigned>(p2);
  auto [it, added] = cache_.try_emplace(key);
  if (added) it->second = str_.expand(p1, p2);
  return it->second;
}

std::size_t ExpandedCap::length(int p1, int p2) {
  return str_.simple() ? str_.simpleLength(p1, p2) : cached(p1, p2).size();
}

void ExpandedCap::appendTo(std::string& out, int p1, int p2) {
  if (str_.simple()) {
    str_.appendTo(out, p1, p2);
  } else {
    out += cached(p1, p2);
  }
}

}  // namespace console
