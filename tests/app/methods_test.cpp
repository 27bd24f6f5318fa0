// The Methods menu: items, numbers, check mark and which settings are current.
#include "app_fixture.h"
#include "methods/method_table.h"

namespace tolvane::testing {
namespace {

using namespace resources;
using platform::Answer;

class MethodsTest : public AppTest {
 protected:
  // The method items from top to bottom as "command text" (a * marks the check).
  std::vector<std::string> Items() const {
    std::vector<std::string> items;
    for (int command : host_.PopupCommands("&Methods")) {
      if (command == CmInsertMethod || command == CmDeleteMethod) continue;
      items.push_back(std::to_string(command) + " " + host_.MenuItemText(command) +
                      (host_.IsMenuItemChecked(command) ? " *" : ""));
    }
    return items;
  }
  void Insert(const std::string& name, const std::string& description) {
    Current().SetDescription(description);
    host_.AnswerDialog(TypeAndPressOk(kMethodEditId, name));
    host_.ChooseMenu(CmInsertMethod);
  }
  void Delete(const std::string& typed) {
    host_.AnswerDialog(TypeAndPressOk(kMethodEditId, typed));
    host_.ChooseMenu(CmDeleteMethod);
  }
  static constexpr int kMethodEditId = 101;
};

TEST_F(MethodsTest, InsertingGivesTheNewMethodTheNextNumberAndTheCheckMark) {
  Start();
  EXPECT_EQ(Items(), (std::vector<std::string>{"519 &0 - Standard *"}));
  Insert("A", "settings of A");
  EXPECT_EQ(host_.DialogsRun().back(), "METHOD_INSERT");
  EXPECT_EQ(Items(), (std::vector<std::string>{"518 &0 - Standard", "519 &1 - A *"}));
  EXPECT_EQ(Window().Configuration().Methods[0].Description.View(), "settings of A");
  Insert("B", "settings of B");
  EXPECT_EQ(Items(), (std::vector<std::string>{"517 &0 - Standard", "518 &1 - A", "519 &2 - B *"}));
  // Choosing a method loads all its settings and redraws with empty fields.
  host_.SetControlText(FieldTime, "1.0 s");
  host_.ChooseMenu(518);
  EXPECT_EQ(Current().Settings().Description.View(), "settings of A");
  EXPECT_EQ(Items(), (std::vector<std::string>{"517 &0 - Standard", "518 &1 - A *", "519 &2 - B"}));
  EXPECT_EQ(Field(FieldTime), "");
}

TEST_F(MethodsTest, DeletingKeepsTheSelectionOnItsSlot) {
  struct Case {
    const char* typed;
    int selectCommand;  // before deleting
    std::vector<std::string> items;
    const char* current;  // description of the settings in force after
  };
  const Case cases[] = {
      // A selected, B (number 2) deleted: A moves into B's slot, the mark goes to Standard.
      {"2", 518, {"518 &0 - Standard *", "519 &1 - A"}, "standard"},
      // Standard deleted: A stays selected.
      {"0", 518, {"518 &0 - A *", "519 &1 - B"}, "settings of A"},
      // The selected method is the oldest and is deleted: the next newer one takes over.
      {"0", 517, {"518 &0 - A *", "519 &1 - B"}, "settings of A"},
      {" 1", 519, {"518 &0 - Standard", "519 &1 - B *"}, "settings of B"},
      {"$1", 519, {"518 &0 - Standard", "519 &1 - B *"}, "settings of B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    window_.reset();
    host_ = HeadlessHost();
    Start();
    Current().SetDescription("standard");
    host_.ChooseMenu(CmConfigWrite);  // Standard keeps its description
    Insert("A", "settings of A");
    Insert("B", "settings of B");
    host_.ChooseMenu(c.selectCommand);
    Delete(c.typed);
    EXPECT_EQ(Items(), c.items);
    EXPECT_EQ(Current().Settings().Description.View(), c.current);
    std::filesystem::remove(Path("tolvane.ini"));
  }
}

TEST_F(MethodsTest, TextsThatAreNotAStoredNumberDeleteNothing) {
  Start();
  Insert("A", "a");
  const auto before = Items();
  for (const char* typed : {"1 ", "one", "", "-1", "2", "1a"}) {
    Delete(typed);
    EXPECT_EQ(Items(), before) << typed;
  }
  host_.AnswerDialog(PressCancel());
  host_.ChooseMenu(CmDeleteMethod);
  EXPECT_EQ(Items(), before);
  EXPECT_TRUE(host_.ScriptUsed());
}

TEST_F(MethodsTest, FullTableAndSingleMethodOpenNoDialog) {
  Start();
  host_.ChooseMenu(CmDeleteMethod);  // one method: nothing
  for (int i = 1; i <= 9; ++i) Insert("M" + std::to_string(i), "");
  EXPECT_EQ(Items().size(), 10u);
  const auto dialogs = host_.DialogsRun().size();
  host_.ChooseMenu(CmInsertMethod);  // ten methods: nothing
  EXPECT_EQ(host_.DialogsRun().size(), dialogs);
  EXPECT_EQ(Items().front(), "510 &0 - Standard");
  EXPECT_EQ(Items().back(), "519 &9 - M9 *");
}

TEST_F(MethodsTest, CancelledInsertChangesNothing) {
  Start();
  host_.AnswerDialog(PressCancel());
  host_.ChooseMenu(CmInsertMethod);
  EXPECT_EQ(Items(), (std::vector<std::string>{"519 &0 - Standard *"}));
  EXPECT_EQ(Window().Configuration().LastMethodIndex, 0);
}

TEST_F(MethodsTest, StoredMethodsAppearInTheMenuAtStart) {
  ConfigurationRecord stored = DefaultConfiguration();
  stored.LastMethodIndex = 2;
  stored.CurrentMethodIndex = 1;
  stored.MethodNames[0].Assign("Newest");
  stored.MethodNames[1].Assign("Middle");
  stored.MethodNames[2].Assign("Oldest");
  stored.Methods[1].Description.Assign("middle");
  StoreConfiguration(stored);
  Start();
  EXPECT_EQ(Items(),
            (std::vector<std::string>{"517 &0 - Oldest", "518 &1 - Middle *", "519 &2 - Newest"}));
  EXPECT_EQ(Current().Settings().Description.View(), "middle");
}

}  // namespace
}  // namespace tolvane::testing
