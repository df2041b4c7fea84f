/*
 * Checks that scripted keys reach a TextConsole one per wait, and that keys count as waiting only
 * within a batch already begun.
 */
#include "testkit/scripted_backend.h"

#include <gtest/gtest.h>

#include "console/text_console.h"
#include "testkit/named_keys.h"

using namespace console;
using namespace testkit;

TEST(ScriptedBackend, KeysArriveOnlyWhenTheProgramWaitsAndABatchWaitsItsTurn) {
  ScriptedBackend keyboard;
  keyboard.addKey("a");
  keyboard.addBatch({"b", "c"});
  keyboard.addBatch({});  // a wait on which nothing was typed
  keyboard.addKey("d");
  TextConsole console(keyboard);

  EXPECT_FALSE(keyboard.keysWaiting());
  EXPECT_EQ(console.waitKey(), "a");
  EXPECT_EQ(console.waitKey(), "b");
  EXPECT_TRUE(keyboard.keysWaiting());  // "c" was typed while "b" was handled
  EXPECT_EQ(console.waitKey(), "c");
  EXPECT_FALSE(keyboard.keysWaiting());
  // This one call gets past the empty batch and returns d.
  EXPECT_EQ(console.waitKey(), "d");
  EXPECT_FALSE(keyboard.ranOut());
  // Taking the last key is not yet running out; one more wait is, and it gets Esc.
  EXPECT_EQ(console.waitKey(), keys::esc);
  EXPECT_TRUE(keyboard.ranOut());
}
