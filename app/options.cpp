#include "app/options.h"

#include <CLI/CLI.hpp>

namespace ql {

std::optional<int> ParseOptions(int argc, char** argv, ProgramOptions& o) {
  CLI::App app{"Quiverline: run the path, tap to shoot, free the hostages."};
  app.failure_message(CLI::FailureMessage::help);
  app.add_flag("--headless", o.headless, "Run without a window, GPU or sound device");
  app.add_option("--frames", o.frames, "Stop after N frames")->check(CLI::PositiveNumber);
  app.add_option("--seconds", o.seconds, "Stop after T seconds (headless: of simulated real time)")
      ->check(CLI::PositiveNumber);
  app.add_option("--speed", o.speed,
                 "Headless: run X times faster than real time; 0 = as fast as possible")
      ->check(CLI::NonNegativeNumber);
  app.add_option("--profile", o.profileDir,
                 "Folder of the preferences file (default: the XDG data folder)");
  app.add_option("--data", o.dataDir,
                 "Folder of the game's data (default: found beside the program)")
      ->check(CLI::ExistingDirectory);
  app.add_option("--trace", o.tracePath, "Write a JSON-lines trace of the run to FILE");
  app.add_flag("--validate-data", o.validateData,
               "Check every data file, list the problems and exit");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  }
  return std::nullopt;
}

}  // namespace ql
