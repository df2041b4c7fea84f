/*
 * Plays keys from a script: a waitForKey that finds none waiting moves one batch into the queue
 * pollKey takes from, and once the batches are gone it either reports a hang-up or supplies Esc.
 */
#include "console/scripted_backend.h"

ScriptedBackend::ScriptedBackend(const std::vector<KeyString>& keys) {
  for (const KeyString& k : keys) addKey(k);
}

void ScriptedBackend::addBatch(std::vector<KeyString> keys) {
  script_.push_back(std::move(keys));
}

KeyString ScriptedBackend::pollKey() {
  if (waiting_.empty()) return {};
  KeyString k = std::move(waiting_.front());
  waiting_.pop_front();
  return k;
}

bool ScriptedBackend::waitForKey(const Screen&) {
  ++waits_;
  if (!waiting_.empty()) return true;
  if (script_.empty()) {
    ranOut_ = true;
    if (hangUpAtEnd_) return false;
    waiting_.push_back(key::character(key::kEsc));
    return true;
  }
  // An empty batch still counts as a successful wait, after which pollKey gives an empty key.
  for (KeyString& k : script_.front()) waiting_.push_back(std::move(k));
  script_.pop_front();
  return true;
}

std::size_t ScriptedBackend::keysLeft() const {
  std::size_t n = waiting_.size();
  for (const auto& batch : script_) n += batch.size();
  return n;
}
