#include <cstdio>

// Placeholder until the terminal backend lands.
int main() {
  std::fputs("setup: no terminal backend yet\n", stderr);
  return 1;
}
