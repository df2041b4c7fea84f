#pragma once
// What a terminal says in answer to the program's queries (terminal_probe.h). The answers come
// back among the keys; the key decoder tells them apart, and they are never keys.

#include <string>

namespace console {

struct TerminalAnswer {
  enum class Kind {
    kKeyboardFlags,     // CSI ? flags u: the terminal speaks the keyboard protocol
    kDeviceAttributes,  // CSI ? ... c: its primary device attributes, the last answer to a probe
    kVersion,           // DCS > | text ST: its name and version, in `text`
  };
  Kind kind;
  std::string text;
  bool operator==(const TerminalAnswer&) const = default;
};

}  // namespace console
