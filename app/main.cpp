/*
 * Parses the options, then runs the program unless parsing already ended it.
 */
#include "app/options.h"
#include "app/program.h"

int main(int argc, char** argv) {
  ql::ProgramOptions options;
  if (auto exitCode = ql::ParseOptions(argc, argv, options)) return *exitCode;
  return ql::RunProgram(options);
}
