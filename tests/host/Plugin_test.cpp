// The test plug-in as the console meets it: loaded with dlopen, entered
// through its five exports, its window opened over the handshake.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <set>

#include "ConsoleHost.h"
#include "MessageBoxService.h"
#include "OraSession.h"
#include "PluginLibrary.h"
#include "StdCtrls.h"

namespace {

const std::string TestGUID = "7A3D5C10-4B2E-4F6A-9C81-2D5E6F708192";

// Runs nm on the library and keeps what follows the last blank of a line: "0000000000001139 T
// GetServiceList" gives "GetServiceList". The deleter closes the pipe with pclose. If nm cannot be
// run the set is empty, and the comparison with the expected names fails.
std::set<std::string> ExportedSymbols(const std::string& File) {
  std::set<std::string> names;
  std::unique_ptr<FILE, int (*)(FILE*)> nm(popen(("nm -D --defined-only " + File).c_str(), "r"), pclose);
  char line[1024];
  while (nm && fgets(line, sizeof line, nm.get())) {
    std::string text = line;
    std::string name = text.substr(text.find_last_of(' ') + 1);
    names.insert(name.substr(0, name.find('\n')));
  }
  return names;
}

// The sets must be equal, so an additional exported symbol fails the test just as a missing one
// does.
TEST(PluginBuildTest, ExportsOnlyTheFiveEntryPoints) {
  EXPECT_EQ(ExportedSymbols(ZK_TEST_PLUGIN),
            (std::set<std::string>{"GetAccessList", "GetReportList", "GetServiceAttribute", "GetServiceList",
                                   "InitServiceForm"}));
}

// The raw exports, as the host calls them.
class PluginExportsTest : public ::testing::Test {
 protected:
  // Handle is already set here, since members are initialized with the fixture object. A failed
  // assertion in SetUp keeps the test body from running.
  void SetUp() override { ASSERT_NE(Handle, nullptr) << dlerror(); }
  void TearDown() override { dlclose(Handle); }

  // dlsym gives an untyped pointer, so T must be the exact function pointer type of the entry;
  // nothing checks it.
  template <class T>
  T Entry(const char* Name) {
    return reinterpret_cast<T>(dlsym(Handle, Name));
  }

  // RTLD_NOW resolves the plug-in's functions at load, so an unresolved one shows up here and not
  // in the middle of a call. RTLD_LOCAL keeps its symbols from serving libraries loaded later.
  void* Handle = dlopen(ZK_TEST_PLUGIN, RTLD_NOW | RTLD_LOCAL);
  TScriptedMessageBoxes Boxes;
};

// The tables carry no length; an end row does: null pointers in the service and report lists, Id
// -1 in the access list. A host that walks them must stop there.
TEST_F(PluginExportsTest, TablesAsLaidOut) {
  auto getList = Entry<TGetServiceListProc>(GetServiceListName);
  const char* const* list = getList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list[0], TestGUID);
  EXPECT_EQ(list[1], nullptr);

  const TReportEntry* reports = Entry<TGetReportListProc>(GetReportListName)(list[0]);
  ASSERT_NE(reports, nullptr);
  EXPECT_STREQ(reports[0].Name, "Оборот по картам");
  EXPECT_STREQ(reports[1].Hint, "Остатки");
  EXPECT_EQ(reports[2].GUID, nullptr);
  EXPECT_EQ(reports[2].Name, nullptr);
  EXPECT_EQ(reports[2].Hint, nullptr);

  const TAccessEntry* access = Entry<TGetAccessListProc>(GetAccessListName)(list[0]);
  ASSERT_NE(access, nullptr);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(access[i].Id, i + 1);
    EXPECT_EQ(access[i].Service, &list[0]);  // the service's cell, not a copy of its text
  }
  EXPECT_EQ(access[3].Id, -1);
  EXPECT_EQ(access[3].Service, nullptr);
  EXPECT_TRUE(Boxes.Shown.empty());
}

TEST_F(PluginExportsTest, AttributesOfALowerCaseGuidAndOfAnUnknownOne) {
  auto getAttribute = Entry<TGetServiceAttributeProc>(GetServiceAttributeName);
  TServiceAttribute attr;
  std::string lower = TestGUID;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  getAttribute(&attr, lower.c_str());
  EXPECT_STREQ(attr.Name, "Тестовые Отчеты");
  EXPECT_STREQ(attr.Caption, "Тестовые отчеты");
  EXPECT_STREQ(attr.IconName, "ICON1");
  EXPECT_NE(attr.Icon, nullptr);  // the plug-in carries the icon
  EXPECT_TRUE(Boxes.Shown.empty());

  TServiceAttribute unknown;
  // Braces make the GUID unknown. One message box reports it, yet the attributes still come back
  // with the test service's name.
  getAttribute(&unknown, ("{" + TestGUID + "}").c_str());
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(Boxes.Shown[0].Text, "Сервис {" + TestGUID + "} не найден");
  EXPECT_STREQ(unknown.Name, "Тестовые Отчеты");
}

// A leading blank is not trimmed either. Both calls return null and show a box, which makes the
// two counted at the end.
TEST_F(PluginExportsTest, UnknownServiceGivesNoTablesAndNoWindow) {
  std::string padded = " " + TestGUID;
  EXPECT_EQ(Entry<TGetReportListProc>(GetReportListName)(padded.c_str()), nullptr);
  EXPECT_EQ(Entry<TInitServiceFormProc>(InitServiceFormName)("X", "1111", nullptr), nullptr);
  EXPECT_EQ(Boxes.Shown.size(), 2u);
}

TEST(PluginLibraryTest, FilesThatAreNoPluginAreNamed) {
  std::string text = std::string(ZK_TEST_PLUGIN_DIR) + "/../not_a_plugin.so";
  // The temporary stream closes the file at the end of this statement, so the text is written
  // before the load is tried.
  std::ofstream(text) << "text";
  try {
    TPluginLibrary plugin(text);
    FAIL() << "loaded";
  } catch (const EPluginError& e) {
    EXPECT_TRUE(e.Message().starts_with("Cannot load the plug-in \"" + text + "\": ")) << e.Message();
  }
  // A real shared library that loads but lacks the entry points, so this failure comes from the
  // symbol lookup and not from dlopen.
  std::string library = std::string(ZK_BINARY_DIR) + "/lib/libzk_rtl.so";
  try {
    TPluginLibrary plugin(library);
    FAIL() << "loaded";
  } catch (const EPluginError& e) {
    EXPECT_EQ(e.Message(), "\"" + library + "\" is not a plug-in: it has no entry point GetServiceList");
  }
  std::remove(text.c_str());
}

TEST(PluginLibraryTest, ServicesCopiedOutOfTheTables) {
  TPluginLibrary plugin(ZK_TEST_PLUGIN);
  EXPECT_EQ(plugin.Name(), "TestDesk");
  std::vector<TServiceInfo> services = plugin.Services();
  ASSERT_EQ(services.size(), 1u);
  EXPECT_EQ(services[0].GUID, TestGUID);
  EXPECT_TRUE(services[0].HasIcon);
  ASSERT_EQ(services[0].Reports.size(), 2u);
  EXPECT_EQ(services[0].Reports[1].Name, "Остатки");
  ASSERT_EQ(services[0].Rights.size(), 3u);
  EXPECT_EQ(services[0].Rights[2].Name, "Рассылка отчетов по e-mail");
  // In the raw table this is a pointer to the service's cell; here it has become the GUID text.
  EXPECT_EQ(services[0].Rights[2].ServiceGUID, TestGUID);
}

// A window of the plug-in, opened by the console's host.
class PluginWindowTest : public ::testing::Test {
 protected:
  TForm* Open(const std::string& Mode) { return Host.OpenService(Plugin, TestGUID, Mode); }
  // Name must be that of a control on the form, since the cast checks nothing.
  static bool Enabled(TForm* Form, const char* Name) {
    return static_cast<TControl*>(Form->FindComponent(Name))->Enabled();
  }

  // Members are destroyed in reverse order: Host goes first, while the session it points to and
  // the library that holds the windows' code still exist. Keep Plugin at the top and Host at the
  // bottom.
  TPluginLibrary Plugin{ZK_TEST_PLUGIN};
  TOraSession Session{nullptr};
  TScriptedMessageBoxes Boxes;
  TConsoleHost Host{&Session, "ZK"};
};

struct RightsCase {
  std::string Mode;
  bool Add, Edit, Send;
  bool ErrorBox;
};

void PrintTo(const RightsCase& c, std::ostream* os) { *os << "\"" << c.Mode << "\""; }

// PluginWindowTest is already a GoogleTest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class PluginRightsTest : public PluginWindowTest, public ::testing::WithParamInterface<RightsCase> {};

TEST_P(PluginRightsTest, EachRightEnablesItsButton) {
  TForm* form = Open(GetParam().Mode);
  EXPECT_EQ(Enabled(form, "btnAddGroup"), GetParam().Add);
  EXPECT_EQ(Enabled(form, "btnEditGroup"), GetParam().Edit);
  EXPECT_EQ(Enabled(form, "btnSendMail"), GetParam().Send);
  EXPECT_EQ(Boxes.Shown.size(), GetParam().ErrorBox ? 1u : 0u);
}

// The first character stands for the service as a whole, the next three for add, edit and send:
// "1101" enables add and send but not edit. A leading 0 disables all three despite their ones and
// shows an error box.
INSTANTIATE_TEST_SUITE_P(Cases, PluginRightsTest,
                         ::testing::Values(RightsCase{"1111", true, true, true, false},
                                           RightsCase{"1101", true, false, true, false},
                                           RightsCase{"1000", false, false, false, false},
                                           RightsCase{"", true, true, true, false},  // designed state
                                           RightsCase{"0111", false, false, false, true}));

TEST_F(PluginWindowTest, WindowOfTheServiceOverTheHandshake) {
  TForm* form = Open("1111");
  EXPECT_EQ(form->Caption(), "Тестовые Отчеты");
  EXPECT_EQ(form->ClassName(), "TfrmTestDesk");
  EXPECT_TRUE(form->Is<TForm>());  // one class reference across the plug-in and the console
  EXPECT_EQ(form->IconName, "ICON1");
  EXPECT_TRUE(form->Visible());
  EXPECT_EQ(Host.HandshakeRequests(), 1);
  TForm* second = Open("1111");
  EXPECT_EQ(Host.HandshakeRequests(), 1);  // the plug-in keeps what it got
  EXPECT_EQ(Host.OpenWindows().size(), 2u);
  (void)second;
}

TEST_F(PluginWindowTest, HostDrivesTheWindowAndIsToldWhenItCloses) {
  TForm* form = Open("1111");
  // The cast crosses the library border, so it depends on console and plug-in agreeing on the type
  // information of IServiceForm.
  auto* service = dynamic_cast<IServiceForm*>(form);
  ASSERT_NE(service, nullptr);
  service->RefreshData();
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(Boxes.Shown[0].Text, "TMainBaseForm.RefreshData!");
  EXPECT_TRUE(Host.CloseService(form));
  EXPECT_TRUE(Host.OpenWindows().empty());
  EXPECT_EQ(Host.ClosedServices, std::vector<std::string>{TestGUID});
  EXPECT_EQ(Boxes.Shown.size(), 1u);  // the host knew the service: no error box
}

TEST_F(PluginWindowTest, BadRightsStringLeavesNoWindow) {
  // Counted before the attempt, so the last check can show that no half-built form stays behind.
  // "101" has three characters where this service with its three rights needs four.
  int forms = Screen->FormCount();
  try {
    Open("101");
    FAIL() << "opened";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Неверная строка прав доступа\r\nНеобходимо переустановить сервис");
  }
  EXPECT_TRUE(Host.OpenWindows().empty());
  EXPECT_TRUE(Host.ClosedServices.empty());
  EXPECT_EQ(Screen->FormCount(), forms);
}

TEST_F(PluginWindowTest, OldConsoleGetsNoWindow) {
  // Must be set before the window is opened: the plug-in checks the console's version while
  // opening, and its exception passes through OpenService to the caller.
  Host.ConsoleInfo.FileVerInfo.FileVersion = "4.0.0.9";
  try {
    Open("1111");
    FAIL() << "opened";
  } catch (const Exception& e) {
    EXPECT_TRUE(e.Message().starts_with("TMainBaseForm.CheckConsole: ")) << e.Message();
  }
  EXPECT_TRUE(Host.OpenWindows().empty());
}

}  // namespace
