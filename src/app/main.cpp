// The `orvopro` program: the news publishing engine's command line.
#include <iostream>
#include <string_view>

int main(int argc, char** argv) {
  const std::string_view usage =
      "usage: orvopro COMMAND ...\n"
      "The news publishing engine. Commands arrive with the server.\n";
  if (argc > 1 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    std::cout << usage;
    return 0;
  }
  std::cerr << usage;
  return 2;
}
