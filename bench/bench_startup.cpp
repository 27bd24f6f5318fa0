// Start-up: from process start to the first painted main window, against a
// bare Qt window program started the same way in the same run. Each
// iteration starts one process and waits for it to end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ratio.h"

extern char** environ;

namespace {

// Runs `program` in a fresh empty folder (no configuration file there, as
// for a new user); false when it could not be started or did not end well.
bool RunOnce(const char* program) {
  static const std::filesystem::path folder = [] {
    auto path =
        std::filesystem::temp_directory_path() / ("tolvane-startup-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    return path;
  }();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  char* argv[] = {const_cast<char*>(program), nullptr};
  pid_t pid = 0;
  const int started = posix_spawn(&pid, program, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Start(benchmark::State& state, const char* program) {
  for (auto _ : state) {
    if (!RunOnce(program)) {
      state.SkipWithError("the program did not start and end cleanly");
      break;
    }
  }
}

void BM_StartTolvane(benchmark::State& state) { Start(state, TOLVANE_STARTUP_PROGRAM); }
void BM_StartBareQtWindow(benchmark::State& state) { Start(state, BARE_STARTUP_PROGRAM); }
BENCHMARK(BM_StartTolvane)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StartBareQtWindow)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(10);

const tolvane::bench::RatioGoal kStartup("BM_StartTolvane/iterations:10/real_time",
                                         "BM_StartBareQtWindow/iterations:10/real_time", 1.3);

}  // namespace
