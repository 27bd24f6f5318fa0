#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/window.h"

// What a test does to a window host the way a user and the window system
// would: the same cases run through the Qt host and through the headless
// host, each behind a driver of its own (host_conformance_test.cpp).
namespace tolvane::platform::testing {

// What the user does in a dialog that is open, and what it shows.
class DialogDriver {
 public:
  virtual ~DialogDriver() = default;

  // The dialog's host, to read what the dialog shows.
  virtual DialogHost& Host() = 0;
  // Replaces the text of edit `id` by typing `text` into it.
  virtual void Type(int id, std::string_view text) = 0;
  // A click on a push button, radio button or check box, OK and Cancel
  // included. A click the dialog cannot take (closed, no such button,
  // disabled) fails the test.
  virtual void Click(int id) = 0;
  // One tick of the dialog's timer `id`; nothing when it is not set.
  virtual void FireTimer(int id) = 0;
  virtual std::optional<unsigned> TimerInterval(int id) const = 0;
  virtual bool IsOpen() const = 0;
  // The control with the focus; -1 when none has it.
  virtual int Focus() const = 0;
};

// The user's part in a dialog: it acts on the dialog once it is up and
// should leave it closed; a dialog still open afterwards fails the test.
using DialogScript = std::function<void(DialogDriver&)>;

class HostDriver {
 public:
  virtual ~HostDriver() = default;

  virtual WindowHost& Host() = 0;
  // Creates the window on the screen (WindowHost::Create, after the test's
  // Window has attached itself) and makes it the active window.
  virtual void Create() = 0;

  // Chooses a menu item; the window's Command has run when this returns.
  // An item that is not in the menu fails the test.
  virtual void ChooseMenu(int command) = 0;
  // Presses `key` alone, with the window active; an accelerator's command has
  // run when this returns.
  virtual void PressKey(Key key) = 0;
  // One tick of the window's timer `id`; nothing when it is not set.
  virtual void FireTimer(int id) = 0;
  virtual std::optional<unsigned> TimerInterval(int id) const = 0;

  // Scripts the next dialog that the host runs modally (the program opens it
  // itself, from a command). A modal dialog nobody scripted fails the test
  // and ends with Cancel.
  virtual void AnswerNextDialog(DialogScript script) = 0;
  // The user's side of a modeless dialog that the host opened.
  virtual std::unique_ptr<DialogDriver> Drive(ModelessDialog& dialog) = 0;
  // Modeless dialogs of the window that are open now.
  virtual int OpenModelessDialogs() const = 0;
};

// One host under test: its name (a test name part) and how to make its driver.
struct HostDriverFactory {
  std::string name;
  std::function<std::unique_ptr<HostDriver>()> make;
};

class ConformanceWindow;  // host_conformance_test.cpp

// The suite of host_conformance_test.cpp: a driver made by the parameter, a
// window on its host with the test menu, created. Each driver's file
// instantiates it:
//   INSTANTIATE_TEST_SUITE_P(Qt, HostConformanceTest,
//                            ::testing::Values(HostDriverFactory{"Qt", [] { ... }}),
//                            HostDriverName);
class HostConformanceTest : public ::testing::TestWithParam<HostDriverFactory> {
 protected:
  HostConformanceTest();
  ~HostConformanceTest() override;

  WindowHost& Host() { return driver_->Host(); }
  // Has the window's command 603 run `dialog` as the program does, with
  // `script` as the user's part; RunDialog's answer.
  Answer RunFromMenu(Dialog& dialog, DialogScript script);

  std::unique_ptr<HostDriver> driver_;
  std::unique_ptr<ConformanceWindow> window_;
};

inline void PrintTo(const HostDriverFactory& factory, std::ostream* out) { *out << factory.name; }

inline std::string HostDriverName(const ::testing::TestParamInfo<HostDriverFactory>& info) {
  return info.param.name;
}

}  // namespace tolvane::platform::testing
