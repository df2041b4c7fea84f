#include "setup/script/config_check.h"

#include <cerrno>
#include <cstring>

#include "setup/config/config_format.h"
#include "setup/fields/field_names.h"
#include "setup/fields/field_refusal.h"
#include "setup/fields/text_rules.h"
#include "setup/fields/value_text.h"

namespace setup {

namespace {

std::string lineText(int line) {
  return "line " + std::to_string(line);
}

std::string timesText(int count, const char* what) {
  return count == 1 ? std::string("1 ") + what : std::to_string(count) + " " + what + "s";
}

// How a file the save would change can be mended before --set changes it.
enum class Mend {
  None,            // the save only adds to the file: lines, or the last line's end
  FormOrTemplate,  // the form's save lets go of what is lost; a template writes the whole file
  Template,        // the form would lose more than the finding says
  CrLfTemplate,    // the lines must be written anew, with CR LF
};

// A finding of the file itself. A loss (any mend but None) also says, in `rewritten`, what a
// rewrite that accepts it lets go of; the two texts stand side by side so they never part.
struct FileFinding {
  std::string text;
  Mend mend;
  std::string rewritten = {};
};

// "(line 3 first, 2 lines in all)": where a loss met on several lines begins.
std::string firstOf(int line, int count, const char* what) {
  std::string text = "(";
  text += lineText(line);
  text += " first, ";
  text += timesText(count, what);
  text += " in all)";
  return text;
}

// What the reading of the file itself would change: its line ends, NULs, a Ctrl-Z, its length.
std::vector<FileFinding> fileFindings(const LoadReport& r) {
  std::vector<FileFinding> out;
  // Lines that end in LF only never end: everything is one value, the first.
  const bool lfOnly = linesEndInLfOnly(r);
  // An LF inside a line that does end in CR LF is kept and written back as it was.
  if (lfOnly) {
    out.push_back({"the lines end in LF only; the form reads the whole file as field 1",
                   Mend::CrLfTemplate, kLfEndsRewritten});
  }
  if (r.crOnlyEnds > 0) {
    if (r.crLfEnds == 0 && r.lfBytes == 0) {
      out.push_back({"the lines end in CR only; the save writes CR LF", Mend::FormOrTemplate,
                     "the CR line ends became CR LF"});
    } else {
      out.push_back(
          {lineText(r.firstCrOnlyLine) + " ends in CR only (" + timesText(r.crOnlyEnds, "line") +
               " in all); the save writes CR LF",
           Mend::FormOrTemplate,
           "the CR line ends became CR LF " + firstOf(r.firstCrOnlyLine, r.crOnlyEnds, "line")});
    }
  }
  // The CR LF a save writes after a value's last LF reads as a CR kept in it and one more LF:
  // the line would run on into the next one.
  if (r.lfEndedValues > 0 && !lfOnly) {
    out.push_back(
        {lineText(r.firstLfEndedLine) + " ends in LF (" + timesText(r.lfEndedValues, "line") +
             " in all); the CR LF the save adds would not end it",
         Mend::Template,
         "the LF line ends became CR LF " + firstOf(r.firstLfEndedLine, r.lfEndedValues, "line")});
  }
  if (r.firstNulLine > 0) {
    out.push_back({lineText(r.firstNulLine) + " holds a NUL byte; the form drops NUL bytes",
                   Mend::FormOrTemplate,
                   "the NUL bytes were dropped (" + lineText(r.firstNulLine) + " first)"});
  }
  if (r.ctrlZLine > 0 && r.textAfterEnd) {
    out.push_back(
        {lineText(r.ctrlZLine) +
             ": a Ctrl-Z ends the data; the form ignores the text after it and the "
             "save drops it",
         Mend::Template,
         "the Ctrl-Z in " + lineText(r.ctrlZLine) + " and the text after it were dropped"});
  } else if (r.ctrlZLine > 0) {
    out.push_back({lineText(r.ctrlZLine) + ": a Ctrl-Z ends the data; the save drops it",
                   Mend::FormOrTemplate,
                   "the Ctrl-Z in " + lineText(r.ctrlZLine) + " was dropped"});
  }
  if (r.overlongLine > 0) {
    out.push_back({lineText(r.overlongLine) + " is longer than " + std::to_string(kMaxConfigValue) +
                       " bytes; the form leaves it and every later line empty",
                   Mend::Template,
                   lineText(r.overlongLine) + ", longer than " + std::to_string(kMaxConfigValue) +
                       " bytes, and every later line became empty"});
  }
  if (lfOnly) return out;  // the rest would only tell the same again
  if (r.unendedLastLine && r.ctrlZLine == 0) {
    out.push_back({lineText(r.lines) + " has no line end; the save adds CR LF", Mend::None});
  }
  if (r.lines == 0 && r.overlongLine == 0) {
    out.push_back({"the file holds no line; the save writes 13", Mend::None});
  } else if (r.lines < ConfigRecord::kLineCount) {
    out.push_back(
        {"the file has " + timesText(r.lines, "line") + "; the save writes 13", Mend::None});
  } else if (r.textAfterEnd && r.ctrlZLine == 0) {
    out.push_back({"there is text after line 13; the save drops it", Mend::FormOrTemplate,
                   "the text after line 13 was dropped"});
  }
  return out;
}

std::string_view mendText(Mend mend) {
  switch (mend) {
    case Mend::FormOrTemplate:
      return "to accept that, add --rewrite, save the file once in the form, or write the whole "
             "file from a template";
    case Mend::Template:
      return "to accept that, add --rewrite, or write the whole file from a template";
    case Mend::CrLfTemplate:
      return "add --rewrite to read it by its lines, or write the whole file with CR LF line "
             "ends, from a template";
    case Mend::None:
      break;
  }
  return "";
}

// The one finding of a file that is not there or cannot be read to its end.
std::optional<std::string> unreadable(const LoadReport& report) {
  if (report.missing) return std::string(kNoFileYet);
  if (report.openError != 0)
    return std::string("cannot be read: ") + std::strerror(report.openError);
  if (report.notRegular) return "is not a regular file; the form reads it as empty";
  if (report.readError != 0) {
    return std::string("cannot be read: ") + std::strerror(report.readError) + " (in " +
           lineText(report.readErrorLine) + ")";
  }
  return std::nullopt;
}

// What Enter on each field would do: refuse its value, or store another one.
void fieldFindings(const ConfigRecord& record, std::vector<std::string>& out) {
  for (const FieldSpec& field : kFields) {
    const std::string& stored = record.line(field.line);
    const std::optional<std::string> value = valueOnEnter(field, stored);
    if (value && *value == stored) continue;  // the sound file's case, the one to be quick
    const std::string title = fieldTitle(field) + ": ";
    const std::string trimmed = withoutTrailingBlanks(stored);
    if (!value) {
      out.push_back(title + refusalOf(field, trimmed));
    } else if (*value == trimmed) {
      out.push_back(title + quotedValue(stored) + " ends in blanks; the form removes them");
    } else {
      out.push_back(title + quotedValue(stored) + " has blanks around it; the form stores " +
                    quotedValue(*value));
    }
  }
}

}  // namespace

std::vector<std::string> configFindings(const ConfigRecord& record, const LoadReport& report) {
  if (const std::optional<std::string> why = unreadable(report)) return {*why};
  std::vector<std::string> findings;
  for (FileFinding& f : fileFindings(report)) findings.push_back(std::move(f.text));
  fieldFindings(record, findings);
  return findings;
}

bool linesEndInLfOnly(const LoadReport& r) {
  return r.lfBytes > 0 && r.crLfEnds == 0 && r.crOnlyEnds == 0;
}

std::vector<std::string> dropsOfARewrite(const LoadReport& report) {
  std::vector<std::string> drops;
  if (report.missing || report.cannotBeRead()) return drops;
  for (FileFinding& f : fileFindings(report)) {
    if (f.mend != Mend::None) drops.push_back(std::move(f.rewritten));
  }
  return drops;
}

void endValuesAtTheirLastLf(ConfigRecord& record) {
  for (int n = 1; n <= ConfigRecord::kLineCount; ++n) {
    std::string& value = record.line(n);
    while (value.ends_with('\n')) value.pop_back();
  }
}

std::vector<std::string> lossesOfASave(const LoadReport& report) {
  if (report.missing) return {};
  if (const std::optional<std::string> why = unreadable(report))
    return {*why + "; nothing is changed"};
  std::vector<std::string> losses;
  for (const FileFinding& f : fileFindings(report)) {
    if (f.mend != Mend::None)
      losses.push_back(f.text + "; nothing is changed: " + std::string(mendText(f.mend)));
  }
  return losses;
}

}  // namespace setup
