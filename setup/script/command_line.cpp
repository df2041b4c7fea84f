#include "setup/script/command_line.h"

#include <optional>
#include <string_view>

#include "setup/config/config_record.h"
#include "setup/fields/field_names.h"

namespace setup {

namespace {

constexpr int kLastSettableLine = 11;

std::string quoted(std::string_view text) {
  std::string q(1, '\'');
  q.append(text);
  q += '\'';
  return q;
}

std::string notAName(std::string_view name, int lastLine) {
  return quoted(name) + " is not a field name; the names are: " + lineNameList(lastLine);
}

class Reader {
 public:
  Reader(const std::vector<std::string>& args, CommandLine& out, std::string& error)
      : args_(args), out_(out), error_(error) {}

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
  bool fail(std::string why) {
    error_ = std::move(why);
    return false;
  }

  bool setMode(Mode mode, const std::string& spelled) {
    if (out_.mode != Mode::Form) {
      return fail(modeName_ == spelled ? spelled + " is given twice"
                                       : modeName_ + " and " + spelled + " exclude each other");
    }
    out_.mode = mode;
    modeName_ = spelled;
    return true;
  }

  bool setFile(const std::string& file) {
    if (fileGiven_) return fail("-f/--file is given twice");
    if (file.empty()) return fail("the file name is empty");
    fileGiven_ = true;
    out_.file = file;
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
    if (name == "--file" || name == "--get") {
      const std::optional<std::string> value = valueOf(attached);
      if (!value) return fail("option '" + name + "' requires an argument");
      if (name == "--file") return setFile(*value);
      getName_ = *value;
      return setMode(Mode::Get, name);
    }
    static constexpr std::pair<std::string_view, Mode> kFlags[] = {
        {"--help", Mode::Help},   {"--version", Mode::Version}, {"--check", Mode::Check},
        {"--print", Mode::Print}, {"--set", Mode::Set},
    };
    for (const auto& [flag, mode] : kFlags) {
      if (name != flag) continue;
      if (attached) return fail("option '" + name + "' doesn't allow an argument");
      return setMode(mode, name);
    }
    return fail("unrecognized option " + quoted(arg));
  }

  bool shortOptions(const std::string& arg) {
    for (std::size_t i = 1; i < arg.size(); ++i) {
      const char c = arg[i];
      if (c == 'h') {
        if (!setMode(Mode::Help, "-h")) return false;
      } else if (c == 'f') {
        const std::optional<std::string> value =
            valueOf(i + 1 < arg.size() ? std::optional(arg.substr(i + 1)) : std::nullopt);
        if (!value) return fail("option requires an argument -- 'f'");
        return setFile(*value);
      } else {
        return fail("invalid option -- " + quoted(std::string_view(&c, 1)));
      }
    }
    return true;
  }

  bool finish() {
    switch (out_.mode) {
      case Mode::Help:
      case Mode::Version:
        if (fileGiven_) return fail(modeName_ + " takes no -f/--file");
        return noOperands();
      case Mode::Get: {
        const std::optional<int> line = lineOfName(getName_);
        if (!line) return fail(notAName(getName_, ConfigRecord::kLineCount));
        out_.getLine = *line;
        return noOperands();
      }
      case Mode::Set:
        return assignments();
      case Mode::Form:
      case Mode::Check:
      case Mode::Print:
        return noOperands();
    }
    return false;
  }

  bool noOperands() {
    if (operands_.empty()) return true;
    return fail("unexpected argument " + quoted(operands_.front()));
  }

  bool assignments() {
    if (operands_.empty()) return fail("--set needs at least one NAME=VALUE");
    for (const std::string& pair : operands_) {
      const auto eq = pair.find('=');
      if (eq == std::string::npos) return fail(quoted(pair) + " is not NAME=VALUE");
      const std::string name = pair.substr(0, eq);
      const std::optional<int> line = lineOfName(name);
      if (!line) return fail(notAName(name, kLastSettableLine));
      if (*line > kLastSettableLine) return fail(name + " cannot be set: the form never shows it");
      for (const Assignment& a : out_.assignments)
        if (a.line == *line) return fail(name + " is set twice");
      out_.assignments.push_back({*line, pair.substr(eq + 1)});
    }
    return true;
  }

  const std::vector<std::string>& args_;
  CommandLine& out_;
  std::string& error_;
  std::size_t next_ = 0;
  bool optionsEnded_ = false;
  bool fileGiven_ = false;
  std::string modeName_;
  std::string getName_;
  std::vector<std::string> operands_;
};

}  // namespace

bool parseCommandLine(const std::vector<std::string>& args, CommandLine& out, std::string& error) {
  out = CommandLine{};
  return Reader(args, out, error).read();
}

}  // namespace setup
