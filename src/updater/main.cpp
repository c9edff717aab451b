#include <cstdio>
int main() {
  std::fputs("Ethernet_Update stand-in: not built yet\n", stderr);
  return 1;
}
