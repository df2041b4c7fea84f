#pragma once
// A parameterised terminfo capability made ready to expand. Most cursor and colour strings are
// literal bytes around one or two decimal parameters; those are expanded here, at the cost of
// formatting two numbers. The others (conditions, arithmetic, characters) go to terminfo.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace console {

// `s` without terminfo padding specifications ("$<5>", "$<100/>"); empty for null.
std::string withoutPadding(const char* s);

class ParamString {
 public:
  ParamString() = default;
  explicit ParamString(std::string_view cap);

  bool empty() const { return cap_.empty(); }
  // True: only literal bytes, padding, %%, %i and %p1 or %p2 each followed by %d; expanded here.
  bool simple() const { return simple_; }
  // The capability expanded with `p1`, `p2`, padding removed; empty when the capability is.
  std::string expand(int p1, int p2 = 0) const;
  void appendTo(std::string& out, int p1, int p2 = 0) const;
  // The length of a simple string's expansion, without making it.
  std::size_t simpleLength(int p1, int p2 = 0) const;

 private:
  // Literal bytes, then a parameter (0: p1, 1: p2, -1: none) plus what %i added to it.
  struct Piece {
    std::string literal;
    int param = -1;
    int add = 0;
  };
  bool compile();

  std::string cap_;
  bool simple_ = false;
  std::vector<Piece> pieces_;
};

// A capability and its expansions. One that terminfo must expand is kept once made, for the
// parameters asked only: a screen moves to few of its cells.
class ExpandedCap {
 public:
  explicit ExpandedCap(std::string_view cap) : str_(cap) {}
  bool empty() const { return str_.empty(); }
  std::size_t length(int p1, int p2 = 0);
  void appendTo(std::string& out, int p1, int p2 = 0);

 private:
  const std::string& cached(int p1, int p2);

  ParamString str_;
  std::unordered_map<long long, std::string> cache_;
};

}  // namespace console
