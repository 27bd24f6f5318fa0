#include "counter_sim/counter_sim_options.h"

#include <charconv>

namespace tolvane::counter_sim {

std::string CounterSimUsage() {
  std::string models;
  for (const CounterModel& model : CounterModels()) {
    if (!models.empty()) models += '|';
    models += model.Name;
  }
  return "Usage: tolvane-counter-sim [--port N] [--model " + models +
         "] [--listen IPv4] [--verbose]\n"
         "A frequency counter on the network for Tolvane to record from without hardware.\n"
         "  --port N      TCP port to listen on (5025; 0 takes a free one)\n"
         "  --model NAME  which counter to be, and so which commands it takes (53230A)\n"
         "  --listen IP   the address to listen on (127.0.0.1; 0.0.0.0 for the whole network)\n"
         "  --verbose     print every line received and sent\n";
}

bool ParseCounterSimOptions(std::span<const std::string_view> arguments, CounterSimOptions& options,
                            std::string& error) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view option = arguments[i];
    if (option == "--help" || option == "-h") {
      options.Help = true;
      continue;
    }
    if (option == "--verbose") {
      options.Verbose = true;
      continue;
    }
    if (option != "--port" && option != "--model" && option != "--listen") {
      error = "unknown option '" + std::string(option) + "' (--help lists them)";
      return false;
    }
    if (i + 1 == arguments.size()) {
      error = std::string(option) + " needs a value";
      return false;
    }
    const std::string_view value = arguments[++i];
    if (option == "--port") {
      unsigned port = 0;
      const char* end = value.data() + value.size();
      const auto [stop, failed] = std::from_chars(value.data(), end, port);
      if (value.empty() || failed != std::errc() || stop != end || port > 65535) {
        error = "--port '" + std::string(value) + "': not a port number (0 to 65535)";
        return false;
      }
      options.Port = static_cast<std::uint16_t>(port);
    } else if (option == "--model") {
      options.Model = FindCounterModel(value);
      if (options.Model == nullptr) {
        error = "--model '" + std::string(value) + "': not a model the simulator can be";
        return false;
      }
    } else {
      options.Address = std::string(value);
    }
  }
  return true;
}

}  // namespace tolvane::counter_sim
