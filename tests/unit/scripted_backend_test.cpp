#include "console/scripted_backend.h"

#include <gtest/gtest.h>

#include "console/text_console.h"

TEST(ScriptedBackend, KeysArriveOnlyWhenTheProgramWaitsAndFlushDropsABatch) {
  ScriptedBackend keyboard;
  keyboard.addKey("a");
  keyboard.addBatch({"b", "c"});
  keyboard.addBatch({});  // a wait on which nothing was typed
  keyboard.addKey("d");
  TextConsole console(keyboard);

  console.flushKeyboard();  // nothing typed before the first wait: nothing to drop
  EXPECT_EQ(console.waitKey(), "a");
  EXPECT_EQ(console.waitKey(), "b");
  console.flushKeyboard();  // "c" was typed while "b" was handled
  EXPECT_EQ(console.waitKey(), "d");
  EXPECT_FALSE(keyboard.ranOut());
  EXPECT_EQ(console.waitKey(), key::character(key::kEsc));
  EXPECT_TRUE(keyboard.ranOut());
}
