#include "testkit/answering_terminal.h"

#include <string>

namespace testkit {

PtySession::Sink answeringSink(PtySession& pty, VtermScreen& screen, ProbeAnswers& answers) {
  auto reply = [&pty, &answers](std::string_view bytes) {
    const TerminalTraits& traits = answers.traits();
    if (!traits.answers || bytes.empty()) return;
    if (traits.delayMs > 0) {
      pty.sendLater(std::string(bytes), nowMs() + traits.delayMs);
    } else {
      pty.send(bytes);
    }
  };
  screen.onReply(reply);
  // The probe's own answers go before the emulator's answer to the same bytes, which it asks
  // for last.
  return [&screen, &answers, reply](std::string_view bytes) {
    reply(answers.answer(bytes));
    screen.feed(bytes);
  };
}

}  // namespace testkit
