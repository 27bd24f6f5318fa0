#include "measure/device_loader.h"

#include <dlfcn.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

namespace tolvane {

namespace {

struct Functions {
  tolvane_viza_ready_fn Ready = nullptr;
  tolvane_viza_module_name_fn ModuleName = nullptr;
  tolvane_viza_set_user_fn SetUser = nullptr;
  tolvane_viza_user_name_fn UserName = nullptr;
  tolvane_viza_first_input_fn FirstInput = nullptr;
  tolvane_viza_last_input_fn LastInput = nullptr;
  tolvane_viza_input_name_fn InputName = nullptr;
  tolvane_viza_select_input_fn SelectInput = nullptr;
  tolvane_viza_result_ready_fn ResultReady = nullptr;
  tolvane_viza_start_fn Start = nullptr;
  tolvane_viza_read_frequency_fn ReadFrequency = nullptr;
  tolvane_viza_set_measurement_fn SetMeasurement = nullptr;
};

// The meter behind a loaded device library. It owns the library handle and
// closes it when it goes.
class LibraryMeter final : public VizaDevice {
 public:
  LibraryMeter(void* handle, const Functions& f) : handle_(handle), f_(f) {}
  ~LibraryMeter() override { dlclose(handle_); }
  LibraryMeter(const LibraryMeter&) = delete;
  LibraryMeter& operator=(const LibraryMeter&) = delete;

  std::uint8_t DeviceReady() override { return f_.Ready(); }
  std::string DeviceModuleName() override {
    return Text([this](char* t, std::size_t n) { f_.ModuleName(t, n); });
  }
  void DeviceSetUser(std::string_view name) override { f_.SetUser(DeviceText(name).c_str()); }
  std::string DeviceUserName() override {
    return Text([this](char* t, std::size_t n) { f_.UserName(t, n); });
  }
  std::uint8_t DeviceFirstInput() override { return f_.FirstInput(); }
  std::uint8_t DeviceLastInput() override { return f_.LastInput(); }
  std::string DeviceInputName(std::uint8_t input) override {
    return Text([this, input](char* t, std::size_t n) { f_.InputName(input, t, n); });
  }
  void DeviceSelectInput(std::uint8_t input) override { f_.SelectInput(input); }
  std::uint8_t DeviceResultReady() override { return f_.ResultReady(); }
  void DeviceStart() override { f_.Start(); }
  Real48 DeviceReadFrequency() override {
    // A reading that is no number would become the largest real; zero
    // shows plainly that the meter gave nothing usable.
    const double hz = f_.ReadFrequency();
    return std::isfinite(hz) ? Real48(hz) : Real48();
  }
  void DeviceSetMeasurement(std::uint16_t mode, Real48 periodSeconds) override {
    f_.SetMeasurement(mode, periodSeconds.ToDouble());
  }

 private:
  // The library writes into a zeroed buffer whose last byte is put back to
  // zero afterwards, so a text left unterminated still ends within it.
  template <typename Write>
  static std::string Text(Write write) {
    std::array<char, TOLVANE_VIZA_TEXT_SIZE> buffer{};
    write(buffer.data(), buffer.size());
    buffer.back() = 0;
    return std::string(buffer.data());
  }

  void* handle_;
  Functions f_;
};

template <typename Fn>
void Resolve(void* handle, const char* name, Fn& fn, std::vector<std::string>& missing) {
  dlerror();
  void* symbol = dlsym(handle, name);
  if (symbol == nullptr) {
    missing.emplace_back(name);
    return;
  }
  // POSIX guarantees that an object pointer from dlsym converts to a function pointer.
  fn = reinterpret_cast<Fn>(symbol);
}

std::string JoinNames(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
    text += names[i];
  }
  return text;
}

// Whether a failed load means the library is not installed at all, which is
// the ordinary case of a machine without a meter and needs no message.
bool NotInstalled(const std::string& path, std::string_view error) {
  if (path.find('/') != std::string::npos) {
    std::error_code ec;
    return !std::filesystem::exists(path, ec);
  }
  // The loader names the missing file itself; a missing dependency of an
  // installed library names that dependency instead.
  const std::string notFound = path + ": cannot open shared object file";
  return error.substr(0, notFound.size()) == notFound;
}

constexpr std::string_view kInstead = "; the simulated meter is used instead.";

}  // namespace

LoadResult LoadDevice(platform::Clock& clock, const std::string& libraryPath,
                      std::uint64_t simulatorSeed) {
  auto simulated = [&](std::string message) {
    return LoadResult{std::make_unique<SimulatedMeter>(clock, simulatorSeed), std::move(message)};
  };

  void* handle = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* error = dlerror();
    const std::string reason = error ? error : "";
    if (NotInstalled(libraryPath, reason)) return simulated({});
    return simulated("The device library " + libraryPath + " cannot be loaded (" + reason + ")" +
                     std::string(kInstead));
  }

  Functions f;
  std::vector<std::string> missing;
  Resolve(handle, "tolvane_viza_ready", f.Ready, missing);
  Resolve(handle, "tolvane_viza_module_name", f.ModuleName, missing);
  Resolve(handle, "tolvane_viza_set_user", f.SetUser, missing);
  Resolve(handle, "tolvane_viza_user_name", f.UserName, missing);
  Resolve(handle, "tolvane_viza_first_input", f.FirstInput, missing);
  Resolve(handle, "tolvane_viza_last_input", f.LastInput, missing);
  Resolve(handle, "tolvane_viza_input_name", f.InputName, missing);
  Resolve(handle, "tolvane_viza_select_input", f.SelectInput, missing);
  Resolve(handle, "tolvane_viza_result_ready", f.ResultReady, missing);
  Resolve(handle, "tolvane_viza_start", f.Start, missing);
  Resolve(handle, "tolvane_viza_read_frequency", f.ReadFrequency, missing);
  Resolve(handle, "tolvane_viza_set_measurement", f.SetMeasurement, missing);
  if (!missing.empty()) {
    dlclose(handle);
    return simulated("The device library " + libraryPath + " lacks " + JoinNames(missing) +
                     std::string(kInstead));
  }
  return LoadResult{std::make_unique<LibraryMeter>(handle, f), {}};
}

}  // namespace tolvane
