#pragma once
// Whether a test may do what only root may (give a file to another user, make namespaces).

namespace testkit {

// True where the kernel runs this process with effective user 0. fakeroot's answer to geteuid()
// is not taken: under it (a package build as a normal user) the privileged calls still fail, so
// the tests that need root must skip there too.
bool isRoot();

}  // namespace testkit
