#include <cstdio>

int main(int argc, char** argv) {
  (void)argv;
  if (argc < 2) {
    std::fprintf(stderr, "NO BASIC FILE LOADED\n");
    return 1;
  }
  std::fprintf(stderr, "dorvex: the compile driver is not built yet\n");
  return 1;
}
