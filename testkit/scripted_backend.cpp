/*
 * Feeds scripted keys through two queues: script_ holds the batches not yet reached, waiting_ the
 * keys of the current one, and nextKey refills the second from the first.
 */
#include "testkit/scripted_backend.h"

#include "testkit/named_keys.h"

namespace testkit {

using console::KeyString;
using console::Screen;

ScriptedBackend::ScriptedBackend(const std::vector<KeyString>& keys) {
  for (const KeyString& k : keys) addKey(k);
}

void ScriptedBackend::addBatch(std::vector<KeyString> keys) {
  script_.push_back(std::move(keys));
}

KeyString ScriptedBackend::nextKey(const Screen&) {
  // A batch may be empty: a wait on which nothing was typed.
  while (waiting_.empty()) {
    if (script_.empty()) {
      ranOut_ = true;
      // An empty key string reports the lost keyboard; without it each further wait queues one
      // Esc.
      if (hangUpAtEnd_) return {};
      waiting_.push_back(keys::esc);
    } else {
      for (KeyString& k : script_.front()) waiting_.push_back(std::move(k));
      script_.pop_front();
    }
  }
  KeyString k = std::move(waiting_.front());
  waiting_.pop_front();
  return k;
}

}  // namespace testkit
