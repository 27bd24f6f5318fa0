#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "counter_sim/counter_dialogue.h"

namespace tolvane::counter_sim {

struct CounterSimOptions {
  std::uint16_t Port = 5025;
  const CounterModel* Model = &CounterModels().front();
  std::string Address = "127.0.0.1";
  bool Verbose = false;
  bool Help = false;
};

// The usage text that --help prints.
std::string CounterSimUsage();

// Reads the command line (without the program's name). False, with `error`
// set to one line, when it asks for something the simulator cannot do.
bool ParseCounterSimOptions(std::span<const std::string_view> arguments, CounterSimOptions& options,
                            std::string& error);

}  // namespace tolvane::counter_sim
