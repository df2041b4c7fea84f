#pragma once
// The terminal's side of a session: what the program writes goes to the emulator, and the
// terminal's answers to its queries (the emulator's own, and the probe's, probe_answers.h) go back
// to the program, at once or after the delay the traits give.

#include "testkit/probe_answers.h"
#include "testkit/pty_session.h"
#include "testkit/vterm_screen.h"

namespace testkit {

// The sink for PtySession::start; `pty`, `screen` and `answers` outlive the session's reads.
PtySession::Sink answeringSink(PtySession& pty, VtermScreen& screen, ProbeAnswers& answers);

}  // namespace testkit
