#include "setup/script/command_line.h"

#include <optional>

#include "setup/config/config_record.h"
#include "setup/fields/field_names.h"

namespace setup {

namespace {

std::string quoted(std::string_view text) {
  std::string q(1, '\'');
  q.append(text);
  q += '\'';
  return q;
}

std::string notAName(std::string_view name, int lastLine) {
  return quoted(name) + " is not a field name; the names are: " + lineNameList(lastLine);
}

std::string shortSpelling(const CommandRow& row) {
  return std::string{'-', row.letter};
}

// "-f/--file", as a message names an option of two spellings.
std::string bothSpellings(const CommandRow& row) {
  const std::string name(row.name);
  return row.letter != 0 ? shortSpelling(row) + "/" + name : name;
}

bool takesValue(const CommandRow& row) {
  return row.takes == Takes::Name || row.takes == Takes::File || row.takes == Takes::Seconds;
}

class Reader {
 public:
  Reader(std::span<const CommandRow> rows, const std::vector<std::string>& args, CommandLine& out,
         std::string& error)
      : rows_(rows), args_(args), out_(out), error_(error) {}

  bool read() {
    for (next_ = 0; next_ < args_.size();) {
      const std::string& arg = args_[next_++];
      if (optionsEnded_ || arg == "-" || !arg.starts_with("-")) {
        operands_.push_back(arg);
      } else if (arg == "--") {
        optionsEnded_ = true;
      } else if (arg.starts_with("--")) {
        if (!longOption(arg)) return false;
      } else if (!shortOptions(arg)) {
        return false;
      }
    }
    return finish();
  }

 private:
  // An option as it was given: its row and how it was spelled, which messages repeat.
  struct Given {
    const CommandRow* row;
    std::string spelled;
  };

  bool fail(std::string why) {
    error_ = std::move(why);
    return false;
  }

  const CommandRow* rowNamed(std::string_view name) const {
    for (const CommandRow& row : rows_)
      if (row.name == name) return &row;
    return nullptr;
  }

  const CommandRow* rowOfLetter(char letter) const {
    for (const CommandRow& row : rows_)
      if (row.letter != 0 && row.letter == letter) return &row;
    return nullptr;
  }

  bool isGiven(std::string_view name) const {
    for (const Given& g : given_)
      if (g.row->name == name) return true;
    return false;
  }

  bool take(const CommandRow& row, std::string spelled, const std::optional<std::string>& value) {
    if (row.takes == Takes::File) return setFile(row, *value);
    if (row.takes == Takes::Seconds) return setWait(row, spelled, *value);
    for (const Given& g : given_)
      if (g.row == &row) return fail(spelled + " is given twice");
    if (row.takes == Takes::Name) name_ = *value;
    given_.push_back({&row, std::move(spelled)});
    return true;
  }

  bool setFile(const CommandRow& row, const std::string& file) {
    if (fileRow_ != nullptr) return fail(bothSpellings(row) + " is given twice");
    if (file.empty()) return fail("the file name is empty");
    fileRow_ = &row;
    out_.file = file;
    return true;
  }

  // A whole number of seconds, at most a day.
  bool setWait(const CommandRow& row, const std::string& spelled, const std::string& value) {
    if (waitRow_ != nullptr) return fail(bothSpellings(row) + " is given twice");
    int seconds = 0;
    for (const char c : value) {
      if (c < '0' || c > '9' || seconds > 86400) {
        seconds = -1;
        break;
      }
      seconds = seconds * 10 + (c - '0');
    }
    if (value.empty() || seconds < 0 || seconds > 86400)
      return fail(spelled + " takes a whole number of seconds, 0 to 86400, not " + quoted(value));
    waitRow_ = &row;
    out_.waitSeconds = seconds;
    return true;
  }

  // The value of an option that needs one: the rest of its argument, else the next argument.
  std::optional<std::string> valueOf(const std::optional<std::string>& attached) {
    if (attached) return attached;
    if (next_ < args_.size()) return args_[next_++];
    return std::nullopt;
  }

  bool longOption(const std::string& arg) {
    const auto eq = arg.find('=');
    const std::string name = arg.substr(0, eq);
    const std::optional<std::string> attached =
        eq == std::string::npos ? std::nullopt : std::optional(arg.substr(eq + 1));
    const CommandRow* row = rowNamed(name);
    if (row == nullptr) return fail("unrecognized option " + quoted(arg));
    if (takesValue(*row)) {
      const std::optional<std::string> value = valueOf(attached);
      if (!value) return fail("option '" + name + "' requires an argument");
      return take(*row, name, value);
    }
    if (attached) return fail("option '" + name + "' doesn't allow an argument");
    return take(*row, name, std::nullopt);
  }

  bool shortOptions(const std::string& arg) {
    for (std::size_t i = 1; i < arg.size(); ++i) {
      const char c = arg[i];
      const CommandRow* row = rowOfLetter(c);
      if (row == nullptr) return fail("invalid option -- " + quoted(std::string_view(&c, 1)));
      if (takesValue(*row)) {
        const std::optional<std::string> value =
            valueOf(i + 1 < arg.size() ? std::optional(arg.substr(i + 1)) : std::nullopt);
        if (!value) return fail("option requires an argument -- " + quoted(std::string(1, c)));
        return take(*row, shortSpelling(*row), value);
      }
      if (!take(*row, shortSpelling(*row), std::nullopt)) return false;
    }
    return true;
  }

  // What the options given add up to: one mode, with the rows that join it.
  bool finish() {
    const Given* mode = nullptr;
    for (const Given& g : given_) {
      const CommandRow& row = *g.row;
      if (!row.joins.empty() && isGiven(row.joins)) {
        out_.*row.flag = true;
        operandsOptional_ = operandsOptional_ || row.operandsOptional;
      } else if (row.run == nullptr) {
        return fail(g.spelled + " needs " + std::string(row.joins));
      } else if (mode != nullptr) {
        return fail(mode->spelled + " and " + g.spelled + " exclude each other");
      } else {
        mode = &g;
      }
    }
    out_.mode = mode != nullptr ? mode->row : rowNamed("");
    if (mode == nullptr) return noOperands();
    if (fileRow_ != nullptr && !mode->row->takesFile)
      return fail(mode->spelled + " takes no " + bothSpellings(*fileRow_));
    if (waitRow_ != nullptr && !mode->row->takesFile)
      return fail(mode->spelled + " takes no " + bothSpellings(*waitRow_));
    switch (mode->row->takes) {
      case Takes::Name: {
        const std::optional<int> line = lineOfName(name_);
        if (!line) return fail(notAName(name_, ConfigRecord::kLineCount));
        out_.getLine = *line;
        return noOperands();
      }
      case Takes::Pairs:
        return assignments(mode->spelled);
      case Takes::Files:
        return files();
      case Takes::Nothing:
      case Takes::File:
      case Takes::Seconds:
        return noOperands();
    }
    return false;
  }

  bool noOperands() {
    if (operands_.empty()) return true;
    return fail("unexpected argument " + quoted(operands_.front()));
  }

  // The files named as operands; -f names one file, the operands any number, never both.
  bool files() {
    if (operands_.empty()) return true;
    if (fileRow_ != nullptr)
      return fail(bothSpellings(*fileRow_) + " and FILE operands exclude each other");
    for (const std::string& file : operands_)
      if (file.empty()) return fail("the file name is empty");
    out_.files = operands_;
    return true;
  }

  bool assignments(const std::string& spelled) {
    if (operands_.empty() && !operandsOptional_)
      return fail(spelled + " needs at least one NAME=VALUE");
    for (const std::string& pair : operands_) {
      const auto eq = pair.find('=');
      if (eq == std::string::npos) return fail(quoted(pair) + " is not NAME=VALUE");
      const std::string name = pair.substr(0, eq);
      const std::optional<int> line = lineOfName(name);
      if (!line) return fail(notAName(name, ConfigRecord::kFieldCount));
      if (*line > ConfigRecord::kFieldCount)
        return fail(name + " cannot be set: the form never shows it");
      for (const Assignment& a : out_.assignments)
        if (a.line == *line) return fail(name + " is set twice");
      out_.assignments.push_back({*line, pair.substr(eq + 1)});
    }
    return true;
  }

  std::span<const CommandRow> rows_;
  const std::vector<std::string>& args_;
  CommandLine& out_;
  std::string& error_;
  std::size_t next_ = 0;
  bool optionsEnded_ = false;
  const CommandRow* fileRow_ = nullptr;  // the row of -f, once given
  const CommandRow* waitRow_ = nullptr;  // the row of --wait, once given
  bool operandsOptional_ = false;        // a row given lets the mode go without its operands
  std::vector<Given> given_;
  std::string name_;
  std::vector<std::string> operands_;
};

// --help keeps within 79 columns, so that no terminal wraps it or leaves a blank line.
constexpr std::size_t kWidth = 79;
constexpr std::size_t kHelpColumn = 25;  // where an option's help starts

// Appends `words` from column `column`, wrapped: later lines start at column `indent`.
void appendWrapped(std::string& out, std::string_view words, std::size_t column,
                   std::size_t indent) {
  std::size_t at = column;
  bool first = true;
  while (!words.empty()) {
    const std::size_t end = words.find(' ');
    const std::string_view word = words.substr(0, end);
    words = end == std::string_view::npos ? std::string_view() : words.substr(end + 1);
    if (!first && at + 1 + word.size() > kWidth) {
      out += '\n';
      out.append(indent, ' ');
      at = indent;
    } else if (!first) {
      out += ' ';
      ++at;
    }
    out.append(word);
    at += word.size();
    first = false;
  }
  out += '\n';
}

std::string_view valueWord(Takes takes) {
  switch (takes) {
    case Takes::Name:
      return " NAME";
    case Takes::File:
      return " FILE";
    case Takes::Pairs:
      return " NAME=VALUE...";
    case Takes::Seconds:
      return " SECONDS";
    case Takes::Files:
      return " [FILE...]";
    case Takes::Nothing:
      break;
  }
  return "";
}

// A mode as the usage lines show it: "--set [-n] NAME=VALUE...", with the rows that join it.
std::string synopsis(std::span<const CommandRow> rows, const CommandRow& mode) {
  std::string s = mode.letter != 0 ? shortSpelling(mode) + " | " : "";
  s.append(mode.name);
  if (mode.takes != Takes::Pairs && mode.takes != Takes::Files) s.append(valueWord(mode.takes));
  // The rows that only join it first, then the modes that may join it.
  for (const bool modes : {false, true}) {
    for (const CommandRow& row : rows) {
      if (row.joins == mode.name && !mode.name.empty() && (row.run != nullptr) == modes)
        s += " [" + (row.letter != 0 ? shortSpelling(row) : std::string(row.name)) + "]";
    }
  }
  if (mode.takes == Takes::Pairs) s.append(valueWord(mode.takes));
  return s;
}

std::string usageLines(std::span<const CommandRow> rows) {
  std::string fileOption;
  for (const CommandRow& row : rows) {
    if (row.takes == Takes::File)
      fileOption = " [" + shortSpelling(row) + std::string(valueWord(row.takes)) + "]";
  }
  // The modes in table order, those of one start side by side while they fit.
  std::vector<std::string> lines;
  std::string start;
  std::size_t afterFileModes = 0;
  for (const CommandRow& row : rows) {
    if (row.run == nullptr) continue;
    const std::string mine = "setup" + (row.takesFile ? fileOption : std::string());
    const std::string shown = synopsis(rows, row);
    if (!lines.empty() && !shown.empty() && start == mine &&
        7 + lines.back().size() + 3 + shown.size() <= kWidth) {
      lines.back() += " | " + shown;
    } else {
      lines.push_back(shown.empty() ? mine : mine + " " + shown);
      start = shown.empty() ? std::string() : mine;
    }
    if (row.takesFile) afterFileModes = lines.size();
  }
  // The modes that take files as operands, on a line of their own: no -f there.
  std::string many;
  for (const CommandRow& row : rows) {
    if (row.takes != Takes::Files) continue;
    many += (many.empty() ? "setup " : " | ") + std::string(row.name) + " FILE...";
  }
  if (!many.empty())
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(afterFileModes), many);
  std::string out;
  for (const std::string& line : lines) out += (out.empty() ? "usage: " : "       ") + line + "\n";
  return out;
}

// The names NAME stands for: those --set takes, and those only read.
std::string nameLines() {
  std::string names;
  std::string readOnly;
  for (int line = 1; line <= ConfigRecord::kLineCount; ++line) {
    std::string& list = line <= ConfigRecord::kFieldCount ? names : readOnly;
    if (!list.empty()) list += ' ';
    list.append(kLineNames[static_cast<std::size_t>(line - 1)]);
  }
  std::string out = "  NAME: ";
  appendWrapped(out, names + ",", out.size(), out.size());
  out.append("        and for reading ").append(readOnly) += '\n';
  return out;
}

std::string optionLine(const CommandRow& row) {
  std::string left = "  ";
  if (row.letter != 0) left += shortSpelling(row) + ", ";
  left.append(row.name);
  left.append(valueWord(row.takes));
  if (row.help.empty()) return left + "\n";
  if (left.size() + 1 > kHelpColumn) {
    left += '\n';
    left.append(kHelpColumn, ' ');
  } else {
    left.append(kHelpColumn - left.size(), ' ');
  }
  appendWrapped(left, row.help, kHelpColumn, kHelpColumn);
  return left;
}

}  // namespace

bool parseCommandLine(std::span<const CommandRow> rows, const std::vector<std::string>& args,
                      CommandLine& out, std::string& error) {
  out = CommandLine{};
  return Reader(rows, args, out, error).read();
}

std::string helpText(std::span<const CommandRow> rows, std::string_view about,
                     std::string_view closing) {
  std::string out = usageLines(rows);
  out += "\n";
  out.append(about);
  std::vector<std::string_view> parts;
  for (const CommandRow& row : rows) {
    bool known = row.part.empty();
    for (std::string_view p : parts) known = known || p == row.part;
    if (!known) parts.push_back(row.part);
  }
  for (std::string_view part : parts) {
    out += "\n";
    out.append(part);
    out += ":\n";
    bool names = false;
    for (const CommandRow& row : rows) {
      if (row.part != part) continue;
      out += optionLine(row);
      names = names || row.takes == Takes::Name || row.takes == Takes::Pairs;
    }
    if (names) out += nameLines();
  }
  out += "\n";
  out.append(closing);
  return out;
}

}  // namespace setup
