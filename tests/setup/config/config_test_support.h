#pragma once
// Shared by the configuration file's tests: writes that fail the test when they cannot be made,
// a way to run a permission case as a user that file permissions really apply to, cases run in a
// child process (as another user, in a private mount namespace), and injected save failures.

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "setup/config/config_record.h"
#include "setup/config/config_save_steps.h"
#include "testkit/fixtures.h"
#include "testkit/privilege.h"
#include "testkit/scratch_dir.h"

namespace config_test {

// Writes the whole file, failing the test when it cannot.
inline void writeFile(const std::string& path, const std::string& bytes, mode_t mode = 0644) {
  ASSERT_TRUE(testkit::writeFile(path, bytes, mode)) << path << ": errno " << errno;
}

inline struct stat lstatOf(const std::string& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st;
}

inline int openFdCount() {
  int n = 0;
  if (DIR* d = ::opendir("/proc/self/fd")) {
    while (::readdir(d) != nullptr) ++n;
    ::closedir(d);
  }
  return n;
}

inline constexpr const char* kNoOverrideEnv = "CONFIG_TEST_WITHOUT_OVERRIDE";

// Permission cases prove nothing as root, who may write any file: there the current test is run
// again in a child process without the override capabilities (CAP_DAC_OVERRIDE,
// CAP_DAC_READ_SEARCH), through setpriv, and its result checked here. Returns true when the caller
// should run the case in this process (not root, or already the child).
inline bool runHereWithoutOverride() {
  if (!testkit::isRoot()) return true;
  if (const char* marker = std::getenv(kNoOverrideEnv)) {
    writeFile(marker, "ran");  // tells the parent that the filter found this case
    // Make sure the child really lost the override: a read-only file must refuse a write.
    testkit::ScratchDir dir;
    writeFile(dir / "probe", "", 0444);
    const int fd = ::open((dir / "probe").c_str(), O_WRONLY | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
    EXPECT_LT(fd, 0) << "the child still overrides file permissions";
    return fd < 0;
  }
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter =
      std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
  std::error_code ec;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  testkit::ScratchDir markerDir;
  const std::string marker = markerDir / "ran";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv(kNoOverrideEnv, marker.c_str(), 1);
    ::execlp("setpriv", "setpriv", "--inh-caps=-dac_override,-dac_read_search",
             "--bounding-set=-dac_override,-dac_read_search", self.c_str(), filter.c_str(),
             static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  EXPECT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the case failed when run without the override capabilities (status " << status
      << "; 127: setpriv, from util-linux, is missing)";
  EXPECT_EQ(testkit::readFile(marker), "ran") << "the child did not run " << filter;
  return false;
}

// Runs `body` in a forked child and gives back what it returned: "" when all was well, else what
// went wrong, or a text starting with kSkipped when the case cannot be set up here. The child
// shares nothing with the test afterwards: users, mounts and injected faults stay there.
inline constexpr std::string_view kSkipped = "skipped: ";

inline std::string runInChild(const std::function<std::string()>& body) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return "pipe: " + std::to_string(errno);
  const pid_t pid = ::fork();
  if (pid < 0) return "fork: " + std::to_string(errno);
  if (pid == 0) {
    ::close(pipeFds[0]);
    const std::string message = body();
    (void)!::write(pipeFds[1], message.data(), message.size());
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  std::string message;
  char buf[256];
  ssize_t n;
  while ((n = ::read(pipeFds[0], buf, sizeof buf)) > 0)
    message.append(buf, static_cast<std::size_t>(n));
  ::close(pipeFds[0]);
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return "waitpid: " + std::to_string(errno);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return "the child ended with status " + std::to_string(status) + " " + message;
  }
  return message;
}

inline bool isSkipped(const std::string& result) {
  return result.rfind(kSkipped, 0) == 0;
}

// Becomes `uid`:`gid` with no other groups and, not being root, no capabilities.
inline bool becomeUser(uid_t uid, gid_t gid) {
  return ::setgroups(0, nullptr) == 0 && ::setresgid(gid, gid, gid) == 0 &&
         ::setresuid(uid, uid, uid) == 0;
}

// In a child: a mount namespace of its own, whose mounts vanish with it. "" or a skip reason.
inline std::string enterPrivateMountNamespace() {
  if (::unshare(CLONE_NEWNS) != 0 ||
      ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    if (!testkit::isRoot()) return std::string(kSkipped) + "needs root: for a mount namespace";
    return std::string(kSkipped) + "no private mount namespace here: errno " +
           std::to_string(errno);
  }
  return "";
}

// Failures injected into the saves that follow (see setSaveFaultHook): errno `err` at `step`, on
// its `nth` call only, or on every call when `nth` is 0. The first fault that matches wins.
struct InjectedFault {
  setup::SaveStep step;
  int err;
  int nth = 0;
};

inline std::vector<InjectedFault>& plannedFaults() {
  static std::vector<InjectedFault> faults;
  return faults;
}

inline std::map<setup::SaveStep, int>& stepCalls() {
  static std::map<setup::SaveStep, int> calls;
  return calls;
}

inline int plannedFault(setup::SaveStep step) {
  const int call = ++stepCalls()[step];
  for (const InjectedFault& f : plannedFaults()) {
    if (f.step == step && (f.nth == 0 || f.nth == call)) return f.err;
  }
  return 0;
}

// Installs `faults` for the saves that follow, counting calls afresh; none: no hook at all.
inline void injectFaults(std::vector<InjectedFault> faults) {
  plannedFaults() = std::move(faults);
  stepCalls().clear();
  setup::setSaveFaultHook(plannedFaults().empty() ? nullptr : plannedFault);
}

}  // namespace config_test
