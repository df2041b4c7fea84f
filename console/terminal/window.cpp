#include "console/terminal/window.h"

#include <algorithm>

namespace console {

WindowNotice TerminalWindow::notice() const {
  WindowNotice n;
  if (rows_ < 1 || cols_ < 1) return n;
  constexpr std::string_view kLayouts[][2] = {
      {kSmallWindowNotice, {}},
      {"Window too small: 80x23 needed.", "Esc saves and ends."},
      {"80x23 needed. Esc saves and ends.", {}},
      {"80x23 needed.", "Esc saves and ends."},
  };
  auto fitsIn = [&](const std::string_view(&lines)[2]) {
    int count = lines[1].empty() ? 1 : 2;
    return count <= rows_ && static_cast<int>(std::max(lines[0].size(), lines[1].size())) <= cols_;
  };
  // Used when no layout fits whole; the loop below cuts its lines to the width, so one row of 10
  // columns shows "80x23 need".
  const std::string_view(*layout)[2] = rows_ >= 2 ? &kLayouts[3] : &kLayouts[2];
  for (const auto& candidate : kLayouts) {
    if (fitsIn(candidate)) {
      layout = &candidate;
      break;
    }
  }
  n.count = ((*layout)[1].empty() || rows_ < 2) ? 1 : 2;
  // Positions are 1-based: two lines in 10 rows start at row 5.
  const int top = (rows_ - n.count) / 2 + 1;
  for (int i = 0; i < n.count; ++i) {
    const std::string_view text = (*layout)[i].substr(0, static_cast<std::size_t>(cols_));
    n.lines[static_cast<std::size_t>(i)] = {top + i,
                                            (cols_ - static_cast<int>(text.size())) / 2 + 1, text};
  }
  return n;
}

// Goes by size alone, so keys other than Esc are refused even while the form shows clipped.
bool TerminalWindow::refuseHiddenKeys(std::deque<KeyString>& keys) const {
  if (keys.empty() || fits(rows_, cols_)) return false;
  const std::size_t waiting = keys.size();
  std::erase_if(keys, [](const KeyString& k) { return k != key::character(key::kEsc); });
  return keys.size() != waiting;
}

}  // namespace console
