#pragma once
// A fuzz input's key script for the scripted keyboard. Each byte is a typed character; NUL takes
// the next byte as a scan code, and NUL with the paste marker takes a length byte and that many
// bytes as the pasted codes. A 0xFF byte joins the next key to the batch before it: keys of one
// batch arrive together, as keys typed while the previous one was handled, and are taken in turn.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "console/keys.h"
#include "testkit/scripted_backend.h"

inline void addKeyScript(testkit::ScriptedBackend& script, const std::uint8_t* data,
                         std::size_t size) {
  namespace key = console::key;
  std::vector<console::KeyString> batch;
  for (std::size_t i = 0; i < size; ++i) {
    console::KeyString k;
    if (data[i] == 0) {
      const std::uint8_t scan = i + 1 < size ? data[++i] : 0;
      if (scan == key::scan::kPaste) {
        const std::size_t wanted = i + 1 < size ? data[++i] : 0;
        const std::size_t n = std::min(wanted, size - i - 1);
        k = key::pasted(std::string_view(reinterpret_cast<const char*>(data + i + 1), n));
        i += n;
      } else {
        k = key::extended(scan);
      }
    } else if (data[i] == 0xFF) {
      continue;
    } else {
      k = key::character(data[i]);
    }
    batch.push_back(k);
    if (i + 1 >= size || data[i + 1] != 0xFF) {
      script.addBatch(std::move(batch));
      batch.clear();
    }
  }
  if (!batch.empty()) script.addBatch(std::move(batch));
}
