#include <iostream>
#include <string>
#include <vector>

#include "file_tool/file_tool.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return tolvane::RunFileTool(args, std::cout, std::cerr);
}
