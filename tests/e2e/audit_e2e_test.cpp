// Many files in one run of --check and of --print: a table of files (sound, refused, new, not a
// file, closed to the reader) given together, each finding under its file's name, a line of JSON
// for each file in order, and the run going on past a file that cannot be read.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/e2e/script_run.h"
#include "tests/setup/script/config_file_cases.h"

using namespace testkit;
using script_run::codeOf;

namespace {

struct AuditFile {
  std::string name;
  std::string check;  // what --check says of it, each line without "setup: NAME: "
  std::string json;   // its line of --print, from "exists" on
};

// Every field's value as --print's line gives it: the sample's, with modem-port `port`.
std::string sampleJson(const std::string& port) {
  return R"({"primary-number":"5551234","secondary-number":"5559876","tertiary-number":"",)"
         R"("modem-port":")" +
         port +
         R"(","modem-speed":"2400","audio-monitor":"Y","call-progress-monitor":"N",)"
         R"("terminal-id":"TERMINAL0001","display-transactions":"N",)"
         R"("inquiry-path":"C:\\VORN\\INQUIRY.DAT","response-path":"C:\\VORN\\RESPONSE.DAT",)"
         R"("line-12":"hidden, \"12\"","line-13":"\u0009hidden 13 "})";
}

TEST(Audit, ManyFilesInOneRunEachUnderItsName) {
  ScratchDir dir(0755);
  ASSERT_TRUE(writeFile(dir / "sound", config_file_cases::kClean));
  ASSERT_TRUE(writeFile(dir / "port3", configBytes(sampleWith(4, "3"))));
  ASSERT_TRUE(writeFile(dir / "closed", config_file_cases::kClean, 0));
  ASSERT_EQ(::mkdir((dir / "adir").c_str(), 0755), 0);
  const std::string empty =
      R"({"primary-number":"","secondary-number":"","tertiary-number":"","modem-port":"",)"
      R"("modem-speed":"","audio-monitor":"","call-progress-monitor":"","terminal-id":"",)"
      R"("display-transactions":"","inquiry-path":"","response-path":"","line-12":"",)"
      R"("line-13":""})";
  const std::vector<AuditFile> files = {
      {"sound", "", R"("exists":true,"values":)" + sampleJson("1") + R"(,"findings":[]})"},
      {"port3", "field 4, Modem Port (1 or 2): \"3\" is not 1 or 2",
       R"("exists":true,"values":)" + sampleJson("3") +
           R"(,"findings":["field 4, Modem Port (1 or 2): \"3\" is not 1 or 2"]})"},
      {"new", "there is no file yet; the save makes one",
       R"("exists":false,"values":)" + empty + R"(,"findings":[]})"},
      {"closed", "cannot be read: Permission denied",
       R"("exists":true,"values":null,"findings":["cannot be read: Permission denied"]})"},
      {"adir", "is not a regular file; the form reads it as empty",
       R"("exists":true,"values":null,)"
       R"("findings":["is not a regular file; the form reads it as empty"]})"},
      {"sound", "", R"("exists":true,"values":)" + sampleJson("1") + R"(,"findings":[]})"},
  };
  std::vector<std::string> names;
  std::string checked;
  std::string unreadable;
  std::string printed;
  for (const AuditFile& f : files) {
    names.push_back(f.name);
    if (!f.check.empty()) checked += "setup: " + f.name + ": " + f.check + "\n";
    if (f.json.find("\"values\":null") != std::string::npos)
      unreadable += "setup: " + f.name + ": " + f.check + "\n";
    printed += R"({"path":")" + f.name + "\"," + f.json + "\n";
  }
  const script_run::AsNobody nobody;
  std::vector<std::string> args = {"--check"};
  args.insert(args.end(), names.begin(), names.end());
  const PlainRun check = nobody.run(args, dir.path());
  EXPECT_EQ(codeOf(check), 1);
  EXPECT_EQ(check.out, "");
  EXPECT_EQ(check.err, checked);

  args[0] = "--print";
  const PlainRun print = nobody.run(args, dir.path());
  EXPECT_EQ(codeOf(print), 1);  // two files cannot be read
  EXPECT_EQ(print.err, unreadable);
  EXPECT_EQ(print.out, printed);

  // Sound files alone: status 0; a new one is no reason for --print's status.
  const PlainRun fine = nobody.run({"--check", "sound", "sound"}, dir.path());
  EXPECT_EQ(codeOf(fine), 0) << fine.err;
  EXPECT_EQ(codeOf(nobody.run({"--print", "sound", "new"}, dir.path())), 0);
  // -f names one file, as before, in --print's own format.
  const PlainRun one = nobody.run({"--print", "-f", "sound"}, dir.path());
  EXPECT_EQ(one.out.rfind("{\n  \"primary-number\": \"5551234\",\n", 0), 0u) << one.out;
  EXPECT_EQ(listDir(dir.path()), (std::vector<std::string>{"adir", "closed", "port3", "sound"}));
}

}  // namespace
