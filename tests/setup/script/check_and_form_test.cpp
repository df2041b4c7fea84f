// The check against the form it speaks for, in process (the form on the scripted keyboard and
// in-memory screen): a file the check accepts comes back byte for byte from Enter on every field
// and Esc, any other file rings a bell or comes back changed, and whatever the form saved after
// an Enter on every field it let pass, the check accepts. The end-to-end test of --check walks one
// of these files through a real terminal.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/text_console.h"
#include "setup/config/config_lock.h"
#include "setup/form/program.h"
#include "setup/script/config_check.h"
#include "testkit/fixtures.h"
#include "testkit/named_keys.h"
#include "testkit/scratch_dir.h"
#include "testkit/scripted_backend.h"
#include "tests/setup/script/config_file_cases.h"

namespace {

using config_file_cases::FileCase;
using config_file_cases::kFileCases;

// What --check answers: no finding.
bool checkAccepts(const std::string& path) {
  const setup::LockedLoad loaded = setup::loadConfigLocked(path);
  return loaded.lock && setup::configFindings(loaded.record, loaded.report).empty();
}

class FormAgrees : public testing::TestWithParam<FileCase> {};

TEST_P(FormAgrees, AFileCheckAcceptsTheFormAcceptsFieldByFieldAndWritesBackTheSame) {
  const std::string& bytes = GetParam().bytes;
  testkit::ScratchDir dir(0755);
  const std::string config = dir / "config";
  ASSERT_TRUE(testkit::writeFile(config, bytes));
  const bool accepted = checkAccepts(config);

  std::vector<console::KeyString> keys(11, testkit::keys::enter);
  keys.push_back(testkit::keys::esc);
  testkit::ScriptedBackend keyboard(keys);
  console::TextConsole console(keyboard);
  ASSERT_EQ(setup::runSetup(console, config), setup::RunEnd::Saved);
  ASSERT_FALSE(keyboard.ranOut()) << "the form ended before the Esc";
  const std::string saved = testkit::readFile(config);

  if (accepted) {
    EXPECT_EQ(keyboard.bells(), 0) << "the form refused a field --check accepts";
    EXPECT_EQ(saved, bytes) << "the form changed a file --check accepts";
  } else {
    EXPECT_TRUE(keyboard.bells() > 0 || saved != bytes) << "the form accepts what --check refuses";
  }
  if (keyboard.bells() == 0) {
    EXPECT_TRUE(checkAccepts(config)) << "--check refuses the form's save";
  }
}

INSTANTIATE_TEST_SUITE_P(Check, FormAgrees, testing::ValuesIn(kFileCases),
                         [](const testing::TestParamInfo<FileCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
