#pragma once
// The pen a terminal draws with: the PC text palette turned into the terminal's attributes, and
// the shortest attribute and character-set changes from the pen in force to the one wanted.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "console/terminal/caps.h"
#include "console/terminal/param_string.h"

namespace console {

// How a cell is drawn. Colours are ANSI numbers 0..15, -1 for the terminal's default colour.
struct Pen {
  std::int8_t fg = -1;
  std::int8_t bg = -1;
  bool bold = false;
  bool reverse = false;
  bool operator==(const Pen&) const = default;
};

// The ANSI colour showing PC palette colour `pc` (0..15): 1 blue is ANSI 4, 6 brown is ANSI 3, ...
// The mapping is its own inverse, so it also turns ANSI numbers into the PC order of setf/setb.
int ansiColour(int pc);

// The pen for attribute byte `attr` (background * 16 + foreground) on a terminal with `colors`
// colours (0: none). With colours every pair is set explicitly, normal colours (7 on 0) too, so
// the screen looks the same whatever the terminal's own default colours are; with fewer than 16
// colours a bright foreground is bold on its dark form (bright white: bold on 7). Without colours a
// lit background is reverse video and a bright foreground is bold, so the editing band (0 on 7)
// stays visible.
Pen penFor(std::uint8_t attr, int colors);

// `pen` as it looks on a blank cell, where only the background (and reverse video) show.
inline Pen blankPen(Pen pen) {
  if (pen.reverse) {
    // In reverse video a blank shows the foreground (which bold may brighten).
    pen.bg = -1;
  } else {
    pen.fg = -1;
    pen.bold = false;
  }
  return pen;
}

// How `pen` looks: reverse video over two named colours (and no bold, which terminals apply to
// either side) shows them swapped.
inline Pen shownPen(Pen pen) {
  if (pen.reverse && pen.fg != -1 && pen.bg != -1 && !pen.bold) {
    std::swap(pen.fg, pen.bg);
    pen.reverse = false;
  }
  return pen;
}

// What the terminal draws with now, as far as it is known. Its pen may be the one asked for with
// its colours swapped under reverse video, which looks the same (shownPen).
struct PenState {
  Pen pen;
  bool known = false;
  int lineDrawing = -1;  // alternate character set: 1 on, 0 off, -1 unknown
};

// Writes pen and character-set changes for one terminal. Attribute sequences written one after
// the other are merged into one.
class PenWriter {
 public:
  // `lineDrawing`: the alternate character set is used for some glyphs.
  PenWriter(const TerminalCaps& caps, bool lineDrawing);

  // The pens of attribute byte `attr` for a cell with a character and for a blank one.
  const Pen& pen(std::uint8_t attr) const { return pens_[attr]; }
  const Pen& blank(std::uint8_t attr) const { return blankPens_[attr]; }

  // A new output buffer: nothing before its end is merged with.
  void startOutput() { sgrEnd_ = std::string::npos; }
  // Makes `pen` the pen in force, or one that looks the same, with the fewest bytes.
  void set(PenState& st, const Pen& pen, std::string& out);
  // Makes `pen` itself the pen in force: erasing fills with its background, which reverse video
  // may not swap in.
  void setForErase(PenState& st, const Pen& pen, std::string& out);
  void setLineDrawing(PenState& st, bool on, std::string& out);
  // Resets attributes and, where line drawing is used, names the alternate set and turns it off:
  // the state a cleared screen is painted from.
  void resetAll(PenState& st, std::string& out);
  // Resets attributes and ends the alternate set; moves nothing and needs no state.
  std::string restoreSequence() const;

 private:
  // A short list of attribute sequences, sent one after the other.
  struct Sequences {
    std::array<std::string_view, 6> seq{};
    std::size_t n = 0;
    void add(std::string_view s) { seq[n++] = s; }
  };
  void set(PenState& st, const Pen& pen, bool swappedToo, std::string& out);
  // The sequences that turn the pen in force into `want` without a reset; false when there are
  // none (bold cannot be ended alone, nor reverse video without the entry's way to end it).
  bool additions(const Pen& now, const Pen& want, Sequences& seqs);
  void reset(PenState& st, std::string& out);
  const std::string& resetFor(const PenState& st) const;
  void appendSgr(std::string& out, std::string_view seq);
  std::size_t mergedLength(const Sequences& seqs);
  const std::string& fg(int colour);
  const std::string& bg(int colour);

  std::array<Pen, 256> pens_{};
  std::array<Pen, 256> blankPens_{};
  std::string sgr0_, bold_, reverse_, op_, smacs_, rmacs_, enacs_;
  // SGR 27, where the entry ends standout with it and starts reverse video with SGR 7; else empty.
  std::string endReverse_;
  bool lineDrawing_;
  bool sgr0EndsLineDrawing_ = false;
  std::string plainReset_;  // sgr0 without its part that ends the alternate set
  // Colours in the ANSI order (setaf, setab) or, lacking those, in the PC order (setf, setb),
  // each expanded when first used.
  ParamString fg_, bg_;
  bool fgInPcOrder_, bgInPcOrder_;
  std::array<std::string, 16> fgSeq_, bgSeq_;
  // Where the last attribute sequence written to the output ends, to merge the next one into it.
  std::size_t sgrEnd_ = std::string::npos;
  std::size_t sgrParams_ = 0;
};

}  // namespace console
