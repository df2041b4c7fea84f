#include "console/terminal/pen.h"

#include <utility>

namespace console {

namespace {

// An attribute sequence of the plain form ESC [ params m, which merges with its neighbours.
bool plainSgr(std::string_view s) {
  if (s.size() < 3 || s[0] != '\033' || s[1] != '[' || s.back() != 'm') return false;
  for (std::size_t i = 2; i + 1 < s.size(); ++i) {
    if ((s[i] < '0' || s[i] > '9') && s[i] != ';') return false;
  }
  return true;
}

}  // namespace

int ansiColour(int pc) {
  // PC order is blue-green-red in bits 0..2; ANSI is red-green-blue.
  int low = pc & 7;
  int swapped = ((low & 1) << 2) | (low & 2) | ((low & 4) >> 2);
  return (pc & 8) | swapped;
}

Pen penFor(std::uint8_t attr, int colors) {
  int fg = attr & 15;
  int bg = (attr >> 4) & 15;
  Pen pen;
  if (colors < 8) {
    pen.bold = fg >= 8;
    pen.reverse = bg != 0;
    return pen;
  }
  bool sixteen = colors >= 16;
  if (fg >= 8 && !sixteen) {
    pen.bold = true;
    fg -= 8;
  }
  if (!sixteen) bg &= 7;
  pen.fg = static_cast<std::int8_t>(ansiColour(fg));
  pen.bg = static_cast<std::int8_t>(ansiColour(bg));
  return pen;
}

PenWriter::PenWriter(const TerminalCaps& caps, bool lineDrawing)
    : sgr0_(caps.sgr0),
      bold_(caps.bold),
      reverse_(caps.rev.empty() ? caps.smso : caps.rev),
      op_(caps.op),
      smacs_(caps.smacs),
      rmacs_(caps.rmacs),
      enacs_(caps.enacs),
      lineDrawing_(lineDrawing),
      fg_(caps.setaf.empty() ? caps.setf : caps.setaf),
      bg_(caps.setab.empty() ? caps.setb : caps.setab),
      fgInPcOrder_(caps.setaf.empty()),
      bgInPcOrder_(caps.setab.empty()) {
  for (int attr = 0; attr < 256; ++attr) {
    Pen pen = penFor(static_cast<std::uint8_t>(attr), caps.colors);
    pens_[static_cast<std::size_t>(attr)] = pen;
    blankPens_[static_cast<std::size_t>(attr)] = blankPen(pen);
  }
  if (reverse_ == "\033[7m" && caps.rmso == "\033[27m") endReverse_ = caps.rmso;
  std::size_t rmacsAt = rmacs_.empty() ? std::string::npos : sgr0_.find(rmacs_);
  sgr0EndsLineDrawing_ = rmacsAt != std::string::npos;
  // With the alternate set known to be off, resetting it again is wasted bytes.
  plainReset_ = sgr0_;
  if (sgr0EndsLineDrawing_) plainReset_.erase(rmacsAt, rmacs_.size());
}

std::string PenWriter::restoreSequence() const {
  std::string s = sgr0_;
  if (lineDrawing_ && !sgr0EndsLineDrawing_) s += rmacs_;
  return s;
}

void PenWriter::resetAll(PenState& st, std::string& out) {
  reset(st, out);
  if (lineDrawing_) {
    out += enacs_;  // some terminals must be told which set the alternate one is
    if (!sgr0EndsLineDrawing_) setLineDrawing(st, false, out);
  }
}

void PenWriter::reset(PenState& st, std::string& out) {
  appendSgr(out, resetFor(st));
  st.pen = Pen{};
  st.known = true;
  if (sgr0EndsLineDrawing_ || !lineDrawing_) {
    st.lineDrawing = 0;
  } else {
    st.lineDrawing = -1;
  }
}

void PenWriter::set(PenState& st, const Pen& pen, std::string& out) {
  set(st, pen, true, out);
}

void PenWriter::setForErase(PenState& st, const Pen& pen, std::string& out) {
  set(st, pen, false, out);
}

bool PenWriter::additions(const Pen& now, const Pen& want, Sequences& seqs) {
  if (now.bold && !want.bold) return false;
  Pen at = now;
  if (at.reverse && !want.reverse) {
    if (endReverse_.empty()) return false;
    seqs.add(endReverse_);
    at.reverse = false;
  }
  if ((at.fg != -1 && want.fg == -1) || (at.bg != -1 && want.bg == -1)) {
    if (op_.empty()) return false;
    seqs.add(op_);
    at.fg = at.bg = -1;
  }
  if (want.bold && !at.bold) seqs.add(bold_);
  if (want.reverse && !at.reverse) seqs.add(reverse_);
  if (want.fg != at.fg) seqs.add(fg(want.fg));
  if (want.bg != at.bg) seqs.add(bg(want.bg));
  return true;
}

void PenWriter::set(PenState& st, const Pen& pen, bool swappedToo, std::string& out) {
  if (st.known && (swappedToo ? shownPen(st.pen) == pen : st.pen == pen)) return;
  // Each way there is a list of sequences; the shortest list, merged, is sent.
  Sequences best;
  best.add(resetFor(st));
  if (pen.bold) best.add(bold_);
  if (pen.reverse) best.add(reverse_);
  if (pen.fg != -1) best.add(fg(pen.fg));
  if (pen.bg != -1) best.add(bg(pen.bg));
  std::size_t bestLength = mergedLength(best);
  Pen target = pen;
  bool viaReset = true;
  if (st.known) {
    // Added to the pen in force: the pen itself, or its colours swapped under reverse video
    // (the editing band is the normal colours reversed).
    if (Sequences add; additions(st.pen, pen, add)) {
      if (std::size_t length = mergedLength(add); length <= bestLength) {
        best = add;
        bestLength = length;
        viaReset = false;
      }
    }
    const Pen swapped{pen.bg, pen.fg, false, true};
    if (swappedToo && !reverse_.empty() && shownPen(swapped) == pen) {
      if (Sequences add; additions(st.pen, swapped, add)) {
        if (mergedLength(add) < bestLength) {
          best = add;
          target = swapped;
          viaReset = false;
        }
      }
    }
  }
  std::size_t first = 0;
  if (viaReset) {
    reset(st, out);
    first = 1;
  }
  for (std::size_t i = first; i < best.n; ++i) appendSgr(out, best.seq[i]);
  st.pen = target;
  st.known = true;
}

void PenWriter::setLineDrawing(PenState& st, bool on, std::string& out) {
  out += on ? smacs_ : rmacs_;
  st.lineDrawing = on ? 1 : 0;
}

const std::string& PenWriter::resetFor(const PenState& st) const {
  return st.lineDrawing == 0 ? plainReset_ : sgr0_;
}

std::size_t PenWriter::mergedLength(const Sequences& seqs) {
  // What appendSgr makes of them on an output of their own, counted without making it.
  std::size_t n = 0;
  bool sgrTail = false;      // the bytes so far end in a plain SGR, which the next merges into
  bool emptyParams = false;  // and that SGR has no parameters (it gets a 0 before the next)
  for (std::size_t i = 0; i < seqs.n; ++i) {
    const std::string_view seq = seqs.seq[i];
    if (seq.empty()) continue;
    if (sgrTail && plainSgr(seq)) {
      const std::size_t params = seq.size() - 3;
      n += (emptyParams ? 1 : 0) + 1 + (params == 0 ? 1 : params);
      emptyParams = false;
      continue;
    }
    n += seq.size();
    const std::size_t esc = seq.rfind('\033');
    sgrTail = esc != std::string_view::npos && plainSgr(seq.substr(esc));
    emptyParams = sgrTail && seq.size() - esc == 3;
  }
  return n;
}

void PenWriter::appendSgr(std::string& out, std::string_view seq) {
  if (seq.empty()) return;
  if (sgrEnd_ == out.size() && plainSgr(seq)) {
    std::string_view params = seq.substr(2, seq.size() - 3);
    out.pop_back();  // the 'm'
    if (out.size() == sgrParams_) out += '0';
    out += ';';
    if (params.empty()) {
      out += '0';
    } else {
      out += params;
    }
    out += 'm';
    sgrEnd_ = out.size();
    return;
  }
  out += seq;
  std::size_t esc = seq.rfind('\033');
  if (esc != std::string_view::npos && plainSgr(seq.substr(esc))) {
    sgrEnd_ = out.size();
    sgrParams_ = out.size() - (seq.size() - esc) + 2;
  } else {
    sgrEnd_ = std::string::npos;
  }
}

const std::string& PenWriter::fg(int colour) {
  std::string& s = fgSeq_[static_cast<std::size_t>(colour)];
  if (s.empty()) s = fg_.expand(fgInPcOrder_ ? ansiColour(colour) : colour);
  return s;
}

const std::string& PenWriter::bg(int colour) {
  std::string& s = bgSeq_[static_cast<std::size_t>(colour)];
  if (s.empty()) s = bg_.expand(bgInPcOrder_ ? ansiColour(colour) : colour);
  return s;
}

}  // namespace console
