// The lock as users meet it on a shared host, through the built program: a second user who may
// only read the file holds every lock it can take and delays no mode; a writer's long hold is
// told with its process, bounded by --wait and ended by SIGINT, SIGTERM and SIGHUP; a file
// whose directory is missing reads as empty; a file removed or rewritten with LF line ends under
// an open line mode or form is saved as shown, and said so.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "setup/fields/field_names.h"
#include "testkit/piped_child.h"
#include "testkit/privilege.h"
#include "testkit/setup_terminal.h"

using namespace testkit;

namespace {

// The built program with `args`, in `dir`, with the test's own environment.
PipedOptions setupRun(const std::vector<std::string>& args, const std::string& dir) {
  PipedOptions o;
  o.argv = {SETUP_BINARY};
  o.argv.insert(o.argv.end(), args.begin(), args.end());
  o.dir = dir;
  return o;
}

int exitCode(const std::optional<ExitStatus>& st) {
  return st && st->code ? *st->code : -1;
}

// The holder of every lock it can take on `dir`, the directory itself and each file in it
// (flock alone and shared, a POSIX read lock), run as `prefix` says; ready once it says so.
constexpr const char* kHolder = R"(
import fcntl, os, struct, sys, time
d = sys.argv[1]
names = [d] + [os.path.join(d, n) for n in os.listdir(d)] + [os.path.join(d, "config.lock")]
for p in names:
    for how in (fcntl.LOCK_EX, fcntl.LOCK_SH):
        try:
            fd = os.open(p, os.O_RDONLY); fcntl.flock(fd, how | fcntl.LOCK_NB); break
        except OSError:
            pass
    for mode, kind in ((os.O_RDWR, fcntl.F_WRLCK), (os.O_RDONLY, fcntl.F_RDLCK)):
        try:
            fd = os.open(p, mode); fcntl.fcntl(fd, fcntl.F_SETLK, struct.pack("hhqqi", kind, 0, 0, 0, 0)); break
        except OSError:
            pass
print("ready", flush=True)
time.sleep(600)
)";

// A user made for the test, who may read the files but not write them, removed at the end.
class Stranger {
 public:
  Stranger() : name_("setup-lock-" + std::to_string(::getpid())) {
    if (!testkit::isRoot()) return;
    made_ =
        std::system(("useradd -M -U -s /usr/sbin/nologin " + name_ + " 2>/dev/null").c_str()) == 0;
  }
  ~Stranger() {
    if (made_) (void)!std::system(("userdel " + name_ + " 2>/dev/null").c_str());
  }
  bool made() const { return made_; }
  std::vector<std::string> prefix() const {
    return {"/usr/bin/setpriv", "--reuid=" + name_, "--regid=" + name_, "--clear-groups", "--"};
  }

 private:
  std::string name_;
  bool made_ = false;
};

// Holds every lock `prefix` may take on `dir` until the end of its life.
class Holder {
 public:
  Holder(const std::string& dir, const std::vector<std::string>& prefix) {
    const std::string script = dir + "-holder.py";
    (void)testkit::writeFile(script, kHolder, 0644);
    PipedOptions o;
    o.argv = prefix;
    o.argv.insert(o.argv.end(), {"/usr/bin/python3", script, dir});
    o.dir = "/";
    child_.emplace(o);
    ready_ = child_->waitOut("ready", kWaitMs);
  }
  bool ready() const { return ready_; }
  pid_t pid() const { return child_->pid(); }

 private:
  std::optional<PipedChild> child_;
  bool ready_ = false;
};

struct ModeCase {
  const char* name;
  std::vector<std::string> args;
  std::string input;
  int code;
  std::string out;  // a part of standard output
};

std::vector<ModeCase> everyMode() {
  return {
      {"get", {"--get", "modem-port"}, "", 0, "1\n"},
      {"check", {"--check"}, "", 0, ""},
      {"print", {"--print"}, "", 0, "\"modem-port\": \"1\""},
      {"set_dry_run", {"--set", "-n", "modem-port=2"}, "", 0, "changed\n"},
      {"set", {"--set", "modem-port=2"}, "", 0, "changed\n"},
      {"lines", {"--lines"}, ".go 4\n1\n.save\n", 0, "Saved config: "},
  };
}

// Every mode answers at once, as without the stranger: no lock a user who may only read the file
// and its directory can take delays any of them, nor the form.
TEST(Lock, AUserWhoMayOnlyReadDelaysNoMode) {
  Stranger stranger;
  if (!stranger.made())
    GTEST_SKIP() << "needs root: a second user, made with useradd, holds the locks";
  ScratchDir dir(0755);
  for (const ModeCase& c : everyMode()) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(writeFile(dir / "config", configBytes(sampleWith(4, "1")), 0644));
    const Holder holder(dir.path(), stranger.prefix());
    ASSERT_TRUE(holder.ready());
    PipedChild run(setupRun(c.args, dir.path()));
    run.write(c.input);
    run.closeInput();
    const double start = nowMs();
    const std::optional<ExitStatus> st = run.wait(kWaitMs);
    ASSERT_TRUE(st) << "still waiting after " << kWaitMs << " ms";
    EXPECT_LT(nowMs() - start, 900) << "it waited for the stranger";
    EXPECT_EQ(exitCode(st), c.code) << run.err;
    EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
  }
  SetupRunOptions o;
  o.config = configBytes(sampleValues());
  SetupTerminal t(o);
  ASSERT_EQ(::chmod(t.dir().c_str(), 0755), 0);
  ASSERT_EQ(::chmod((t.dir() + "/config").c_str(), 0644), 0);
  const Holder holder(t.dir(), stranger.prefix());
  ASSERT_TRUE(holder.ready());
  ASSERT_TRUE(t.startOnForm());
  t.type("5559999");
  t.press(xterm::kEnter);
  t.press(xterm::kEsc);
  const std::optional<ExitStatus> end = t.waitExit(2000);
  ASSERT_TRUE(end) << "the form waited for the stranger";
  EXPECT_EQ(end->code, 0);
  EXPECT_EQ(readFile(t.dir() + "/config").substr(0, 9), "5559999\r\n");
}

// A writer that holds the lock: "process N (user)" after about a second, the bound of --wait,
// status 1 and nothing written; --wait 0 says so at once.
TEST(Lock, ALongHoldIsToldWithItsProcessAndEndsAtTheBound) {
  ScratchDir dir(0755);
  const std::string config = dir / "config";
  ASSERT_TRUE(writeFile(config, configBytes(sampleWith(4, "1")), 0644));
  const int held = ::open((config + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  // The holder is this test, told by its user's name where the system knows one.
  const struct passwd* me = ::getpwuid(::geteuid());
  const std::string user = me != nullptr ? me->pw_name : "";
  const std::string waiting = "setup: config: waiting for the lock held by process " +
                              std::to_string(::getpid()) + (user.empty() ? "" : " (" + user + ")");
  const std::string gaveUp =
      "setup: config: the lock is held longer than --wait allows; nothing is changed\n";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    double atLeastMs, atMostMs;
    std::string end;
  };
  const std::vector<Case> cases = {
      {"set", {"--wait", "2", "--set", "modem-port=2"}, "", 1900, 5000, gaveUp},
      {"set_no_wait", {"--wait=0", "--set", "modem-port=2"}, "", 0, 500, gaveUp},
      {"lines",
       {"--wait", "2", "--lines"},
       ".go 4\n2\n.save\n",
       1900,
       5000,
       "setup: config: the lock is held longer than --wait allows; it is as it was\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PipedChild run(setupRun(c.args, dir.path()));
    run.write(c.input);
    run.closeInput();
    const double start = nowMs();
    if (c.atLeastMs > 0) {
      ASSERT_TRUE(run.waitErr(waiting, 3000));
      EXPECT_GT(nowMs() - start, 900) << "told before a second";
    }
    const std::optional<ExitStatus> st = run.wait(kWaitMs);
    ASSERT_TRUE(st);
    EXPECT_GE(nowMs() - start, c.atLeastMs);
    EXPECT_LE(nowMs() - start, c.atMostMs);
    EXPECT_EQ(exitCode(st), 1);
    EXPECT_EQ(run.err, waiting + "\n" + c.end);
    EXPECT_EQ(readFile(config), configBytes(sampleWith(4, "1")));
  }
  // The form: the same words on its footer, then the error screen, and the reason once the
  // terminal is back.
  SetupRunOptions o;
  o.config = configBytes(sampleWith(4, "1"));
  o.args = {"--wait", "2"};
  SetupTerminal t(o);
  const int formHeld =
      ::open((t.dir() + "/config.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_EQ(::flock(formHeld, LOCK_EX), 0);
  ASSERT_TRUE(t.startOnForm());
  t.press(xterm::kEsc);
  EXPECT_TRUE(t.waitFor(
      [&](const VtermScreen& s) {
        const std::string line = waiting.substr(std::string("setup: config: ").size());
        for (int row = 1; row <= 25; ++row)
          if (s.text(row, 2, static_cast<int>(line.size())) == line) return true;
        return false;
      },
      "the waiting line"));
  ASSERT_TRUE(t.waitExit());
  EXPECT_EQ(readFile(t.dir() + "/config"), configBytes(sampleWith(4, "1")));
  ::close(formHeld);
  ::close(held);
}

// SIGINT, SIGTERM and SIGHUP end a wait at once in --set, the line mode and the form: nothing
// written, the signal's status, the line mode's own words.
TEST(Lock, EverySignalEndsAWaitAtOnce) {
  ScratchDir dir(0755);
  const std::string config = dir / "config";
  ASSERT_TRUE(writeFile(config, configBytes(sampleWith(4, "1")), 0644));
  const int held = ::open((config + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    for (const bool lines : {false, true}) {
      SCOPED_TRACE(std::string(strsignal(sig)) + (lines ? " in the line mode" : " in --set"));
      PipedChild run(setupRun(lines ? std::vector<std::string>{"--lines"}
                                    : std::vector<std::string>{"--set", "modem-port=2"},
                              dir.path()));
      if (lines) run.write(".go 4\n2\n.save\n");
      ASSERT_TRUE(run.waitErr("waiting for the lock", 3000));
      run.signal(sig);
      const double sent = nowMs();
      const std::optional<ExitStatus> st = run.wait(2000);
      ASSERT_TRUE(st) << "the wait did not end";
      EXPECT_LT(nowMs() - sent, 500);
      EXPECT_TRUE(st->signal == sig) << st->describe();
      if (lines) {
        EXPECT_NE(run.err.find("setup: config: interrupted; nothing written\n"), std::string::npos)
            << run.err;
      }
      EXPECT_EQ(readFile(config), configBytes(sampleWith(4, "1")));
    }
    SCOPED_TRACE(std::string(strsignal(sig)) + " in the form");
    SetupRunOptions o;
    o.config = configBytes(sampleWith(4, "1"));
    SetupTerminal t(o);
    const int formHeld =
        ::open((t.dir() + "/config.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ(::flock(formHeld, LOCK_EX), 0);
    ASSERT_TRUE(t.startOnForm());
    t.type("2");
    t.press(xterm::kEnter);
    t.press(xterm::kEsc);
    ::usleep(300000);
    ::kill(t.pty().pid(), sig);
    const std::optional<ExitStatus> end = t.waitExit(2000);
    ASSERT_TRUE(end) << "the form's wait did not end";
    EXPECT_EQ(end->signal, sig) << end->describe();
    EXPECT_EQ(readFile(t.dir() + "/config"), configBytes(sampleWith(4, "1")));
    ::close(formHeld);
  }
  ::close(held);
}

// A file whose directory is missing reads as empty in every mode that reads; a save there fails
// in its own words.
TEST(Lock, AMissingDirectoryReadsAsEmpty) {
  ScratchDir dir(0755);
  PipedChild get(setupRun({"-f", "none/config", "--get", "modem-port"}, dir.path()));
  get.closeInput();
  EXPECT_EQ(exitCode(get.wait(kWaitMs)), 0) << get.err;
  EXPECT_EQ(get.out, "\n");
  PipedChild print(setupRun({"-f", "none/config", "--print"}, dir.path()));
  print.closeInput();
  EXPECT_EQ(exitCode(print.wait(kWaitMs)), 0) << print.err;
  PipedChild set(setupRun({"-f", "none/config", "--set", "modem-port=2"}, dir.path()));
  set.closeInput();
  EXPECT_EQ(exitCode(set.wait(kWaitMs)), 1);
  EXPECT_EQ(set.err,
            "setup: none/config: its directory cannot be opened: No such file or directory; "
            "nothing is changed\n");
  EXPECT_EQ(listDir(dir.path()), std::vector<std::string>{});
}

// Changes made to the file under an open line mode: removed, or rewritten with LF line ends.
struct Change {
  const char* name;
  const char* why;  // as the save says it
  void (*make)(const std::string& config);
};

const Change kChanges[] = {
    {"removed", "it was removed", [](const std::string& c) { ::unlink(c.c_str()); }},
    {"rewritten_with_lf", "its lines no longer end in CR LF",
     [](const std::string& c) {
       std::string lf;
       for (const std::string& v : sampleValues()) lf += v + "\n";
       ASSERT_TRUE(writeFile(c, lf, 0644));
     }},
};

// The file is saved with every value the operator saw, and the line mode says which fields were
// taken from it although unchanged there.
TEST(Lock, AFileThatChangedIntoOneThatCannotBeMergedIsSavedAsShown) {
  for (const Change& change : kChanges) {
    SCOPED_TRACE(change.name);
    ScratchDir dir(0755);
    const std::string config = dir / "config";
    ASSERT_TRUE(writeFile(config, configBytes(sampleValues()), 0644));
    PipedChild run(setupRun({"--lines"}, dir.path()));
    run.write("5559999\n");
    run.wait(300);  // the load is long done
    change.make(config);
    run.write(".save\n");
    run.closeInput();
    const std::optional<ExitStatus> st = run.wait(kWaitMs);
    ASSERT_TRUE(st);
    EXPECT_EQ(exitCode(st), 0) << run.err;
    std::string left;
    for (int n = 2; n <= 11; ++n)
      left += std::string(n > 2 ? ", " : "") + std::string(setup::kLineNames[n - 1]);
    // Broken into lines of at most 79 columns at blanks, as every line of the mode.
    std::string joined = run.err;
    std::size_t start = 0;
    for (std::size_t end; (end = joined.find('\n', start)) != std::string::npos; start = end + 1) {
      EXPECT_LE(end - start, 79u) << joined.substr(start, end - start);
      if (end + 1 < joined.size()) joined[end] = ' ';
    }
    EXPECT_EQ(joined,
              "setup: config: the file changed under the line mode and could not be merged (" +
                  std::string(change.why) +
                  "); every field was saved as shown here, these as loaded: " + left + "\n");
    EXPECT_EQ(readFile(config), configBytes(sampleWith(1, "5559999")));
  }
  for (const Change& change : kChanges) {
    SCOPED_TRACE(std::string("the form, ") + change.name);
    SetupRunOptions o;
    o.config = configBytes(sampleValues());
    SetupTerminal t(o);
    ASSERT_TRUE(t.startOnForm());
    t.type("5559999");
    t.press(xterm::kEnter);
    change.make(t.dir() + "/config");
    t.press(xterm::kEsc);
    ASSERT_TRUE(t.waitExit());
    EXPECT_EQ(readFile(t.dir() + "/config"), configBytes(sampleWith(1, "5559999")));
    const std::string told = "setup: config: the file changed under the form and could not be";
    bool shown = false;
    for (int row = 1; row <= 25; ++row)
      shown = shown || t.screen().text(row, 1, static_cast<int>(told.size())) == told;
    EXPECT_TRUE(shown) << t.report();
  }
}

}  // namespace
