// The host conformance suite on the headless host of the other areas' tests.
#include <gtest/gtest.h>

#include "host_driver.h"
#include "support/headless_host.h"

namespace tolvane::platform::testing {
namespace {

using tolvane::testing::HeadlessDialogHost;
using tolvane::testing::HeadlessHost;

class HeadlessDialogDriver final : public DialogDriver {
 public:
  explicit HeadlessDialogDriver(HeadlessDialogHost& host) : host_(host) {}

  DialogHost& Host() override { return host_; }
  void Type(int id, std::string_view text) override { host_.Type(id, text); }
  void Click(int id) override { host_.Click(id); }
  void FireTimer(int id) override { host_.FireTimer(id); }
  std::optional<unsigned> TimerInterval(int id) const override { return host_.TimerInterval(id); }
  bool IsOpen() const override { return host_.IsOpen(); }
  int Focus() const override { return host_.Focus(); }

 private:
  HeadlessDialogHost& host_;
};

class HeadlessDriver final : public HostDriver {
 public:
  ~HeadlessDriver() override { EXPECT_TRUE(host_.ScriptUsed()) << "dialog script(s) left unused"; }

  WindowHost& Host() override { return host_; }
  void Create() override {
    host_.Create();
    host_.Activate(ActivationCause::Program);
  }
  void ChooseMenu(int command) override { host_.ChooseMenu(command); }
  void PressKey(Key key) override {
    EXPECT_TRUE(host_.PressKey(key)) << "no accelerator for key " << static_cast<int>(key);
  }
  void FireTimer(int id) override { host_.FireTimer(id); }
  std::optional<unsigned> TimerInterval(int id) const override { return host_.TimerInterval(id); }

  void AnswerNextDialog(DialogScript script) override {
    host_.AnswerDialog([script = std::move(script)](HeadlessDialogHost& dialog) {
      HeadlessDialogDriver user(dialog);
      script(user);
    });
  }

  std::unique_ptr<DialogDriver> Drive(ModelessDialog& dialog) override {
    auto* host = dynamic_cast<HeadlessDialogHost*>(&dialog.Host());
    if (host == nullptr) {
      ADD_FAILURE() << "not a dialog of the headless host";
      return nullptr;
    }
    return std::make_unique<HeadlessDialogDriver>(*host);
  }

  int OpenModelessDialogs() const override {
    int open = 0;
    for (const HeadlessDialogHost* dialog : host_.ModelessDialogs()) {
      if (dialog->IsOpen()) ++open;
    }
    return open;
  }

 private:
  HeadlessHost host_;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Headless, HostConformanceTest,
                         ::testing::Values(HostDriverFactory{
                             "Headless",
                             [] { return std::unique_ptr<HostDriver>(new HeadlessDriver); }}),
                         HostDriverName);

}  // namespace tolvane::platform::testing
