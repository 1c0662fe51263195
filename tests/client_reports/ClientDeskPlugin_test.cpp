// ClientDesk as a host meets it: loaded with dlopen, answering the five
// entry points with its service, report and access tables, and opening its
// window over the handshake on the demo database.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "../Source/ComUnits/OraTestDatabase.h"
#include "../Source/ComUnits/TestHostFolder.h"
#include "CheckLst.h"
#include "ConsoleHost.h"
#include "MessageBoxService.h"
#include "PluginLibrary.h"
#include "ReportSettings.h"
#include "StdCtrls.h"
#include "uPluginABI.h"

namespace {

const std::string ServiceGUID = "4832D6CC-00BA-42EF-B1FB-B2EF30AC0BE0";

// The raw exports, as a host other than ours binds them.
class RawExports {
 public:
  // RTLD_NOW resolves the plugin's function references at load, so a missing one gives a null
  // handle here instead of a failure at a later call. RTLD_LOCAL keeps its symbols out of the
  // global scope, so the tests reach them through this handle.
  RawExports() : FHandle(dlopen(ZK_CLIENTDESK_PLUGIN, RTLD_NOW | RTLD_LOCAL)) {}
  ~RawExports() {
    // The handle is null when the load failed. Function pointers and table entries taken from the
    // plugin are valid only while this object lives.
    if (FHandle) dlclose(FHandle);
  }
  // F is a function type, not a pointer type. dlsym knows no signatures, so the alias passed in
  // has to match the export exactly; an unknown name gives null.
  template <class F>
  F* Get(const char* Name) const {
    return reinterpret_cast<F*>(dlsym(FHandle, Name));
  }
  void* Handle() const { return FHandle; }

 private:
  void* FHandle;
};

using TGetServiceList = const char* const*();
using TGetServiceAttribute = void(TServiceAttribute*, const char*);
using TGetReportList = const TReportEntry*(const char*);
using TGetAccessList = const TAccessEntry*(const char*);

class ClientDeskPluginTest : public ::testing::Test {
 protected:
  // Runs after the members are built, those of derived fixtures included, but before the test body
  // opens a service.
  void SetUp() override { ClearTestHostFolder(); }
  // A missing component and one of another type both give null: the failure is recorded without
  // ending the test, and the null goes back to the caller.
  template <class T>
  T* Find(TForm* Form, const char* Name) {
    auto* component = dynamic_cast<T*>(Form->FindComponent(Name));
    EXPECT_NE(component, nullptr) << Name;
    return component;
  }

  RawExports Raw;
  TScriptedMessageBoxes Boxes;
};

TEST_F(ClientDeskPluginTest, ExportsTheFiveEntryPointsOnly) {
  // Stops the test here because on Linux a null handle makes dlsym search the global scope, and
  // the checks below would no longer speak about the plugin.
  ASSERT_NE(Raw.Handle(), nullptr) << dlerror();
  for (const char* name : {"GetServiceList", "GetServiceAttribute", "InitServiceForm", "GetReportList", "GetAccessList"})
    EXPECT_NE(dlsym(Raw.Handle(), name), nullptr) << name;
  // The window class and the tables stay inside.
  for (const char* name : {"AmountReportList", "AmountServiceList", "_ZN10TAmountFrm10FormReportEP15TRepCaptionItem"})
    EXPECT_EQ(dlsym(Raw.Handle(), name), nullptr) << name;
}

// The service list ends with a null pointer, the report list with an entry whose GUID is null, and
// the rights with an Id of -1.
TEST_F(ClientDeskPluginTest, TablesAnswerEveryLetterCaseOfTheServiceGUID) {
  const char* const* services = Raw.Get<TGetServiceList>("GetServiceList")();
  ASSERT_NE(services[0], nullptr);
  EXPECT_EQ(std::string(services[0]), ServiceGUID);
  EXPECT_EQ(services[1], nullptr);
  for (const std::string& guid : {ServiceGUID, std::string("4832d6cc-00ba-42ef-b1fb-b2ef30ac0be0")}) {
    SCOPED_TRACE(guid);
    const TReportEntry* reports = Raw.Get<TGetReportList>("GetReportList")(guid.c_str());
    ASSERT_NE(reports, nullptr);
    // Counts up to the terminator: 70 reports fill indexes 0 to 69, so index 70 is the closing
    // entry, whose name and hint must be null as well.
    int count = 0;
    while (reports[count].GUID) ++count;
    EXPECT_EQ(count, 70);
    EXPECT_EQ(reports[count].Name, nullptr);
    EXPECT_EQ(reports[count].Hint, nullptr);
    EXPECT_STREQ(reports[0].Name, "Карты клиентов");
    EXPECT_STREQ(reports[69].Hint, "Динамика выборки топлива");
    EXPECT_STREQ(reports[58].Hint, "Не обслуживавшиеся карты\r\n (с учетом прав доступа персонала к клиентам)");
    const TAccessEntry* rights = Raw.Get<TGetAccessList>("GetAccessList")(guid.c_str());
    ASSERT_NE(rights, nullptr);
    EXPECT_EQ(rights[0].Id, 1);
    EXPECT_STREQ(rights[0].Name, "Рассылка отчетов по e-mail");
    EXPECT_EQ(rights[1].Id, 2);
    EXPECT_STREQ(rights[1].Name, "Определение дополнительных параметров");
    EXPECT_EQ(rights[2].Id, -1);
    EXPECT_EQ(rights[2].Service, nullptr);
    TServiceAttribute attributes;
    Raw.Get<TGetServiceAttribute>("GetServiceAttribute")(&attributes, guid.c_str());
    EXPECT_STREQ(attributes.Name, "Клиентские отчеты");
    EXPECT_STREQ(attributes.IconName, "ICON1");
  }
  EXPECT_TRUE(Boxes.Shown.empty());
}

TEST_F(ClientDeskPluginTest, UnknownServiceShowsTheMessageAndStillGivesTheAttributes) {
  TServiceAttribute attributes;
  Raw.Get<TGetServiceAttribute>("GetServiceAttribute")(&attributes, "00000000-0000-0000-0000-000000000000");
  EXPECT_STREQ(attributes.Name, "Клиентские отчеты");
  EXPECT_STREQ(attributes.Caption, "Клиентские отчеты");
  EXPECT_STREQ(attributes.IconName, "ICON1");
  EXPECT_EQ(Raw.Get<TGetReportList>("GetReportList")("nope"), nullptr);
  EXPECT_EQ(Raw.Get<TGetAccessList>("GetAccessList")("nope"), nullptr);
  // One message for each of the three calls above, the attribute call included although it fills
  // its structure.
  EXPECT_EQ(Boxes.Shown.size(), 3u);
}

// With Opens false the test ends at the expected exception, so EMail and SignPerson are not read.
struct TRightsCase {
  const char* Mode;
  bool Opens, EMail, SignPerson;
};

class ClientDeskRightsTest : public ClientDeskPluginTest, public ::testing::WithParamInterface<TRightsCase> {
 protected:
  TPluginLibrary Plugin{ZK_CLIENTDESK_PLUGIN};
  // Declared between Plugin and Host on purpose of order: Host takes the raw session pointer, and
  // members are destroyed in reverse, so the host goes first, then the session, then the library.
  std::unique_ptr<TOraSession> Session = NewTestSession();
  TConsoleHost Host{Session.get(), "ZK"};
};

// Two rights make a string of three characters. The second stands for the e-mail right and the
// third for the sign person: "101" opens the window without the e-mail mode but with
// acSetSignPerson enabled.
TEST_P(ClientDeskRightsTest, RightsStringHasOneCharacterPerRightAndOne) {
  const TRightsCase c = GetParam();
  if (!c.Opens) {
    EXPECT_THROW(Host.OpenService(Plugin, ServiceGUID, c.Mode), Exception);
    return;
  }
  TForm* form = Host.OpenService(Plugin, ServiceGUID, c.Mode);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->ClassName(), "TAmountFrm");
  EXPECT_EQ(form->Caption(), "Клиентские отчеты");
  // Two fewer than the 70 entries of the report table.
  EXPECT_EQ(Find<TCheckListBox>(form, "RepItemBox")->Items().Count(), 68);  // the odometer reports go
  // Has the form refresh its actions before Enabled is read below.
  form->UpdateActions();
  EXPECT_EQ(Find<TAction>(form, "acSetSignPerson")->Enabled(), c.SignPerson);
  // The e-mail mode is offered by the first right.
  EXPECT_EQ((Find<TReportSettings>(form, "ReportSettings1")->ModeList() & rmsEMail) != 0, c.EMail);
  EXPECT_TRUE(Host.CloseService(form));
}

// The last two cases are one character too long and one too short; both must be refused.
INSTANTIATE_TEST_SUITE_P(Modes, ClientDeskRightsTest,
                         ::testing::Values(TRightsCase{"111", true, true, true}, TRightsCase{"110", true, true, false},
                                           TRightsCase{"101", true, false, true}, TRightsCase{"1111", false, false, false},
                                           TRightsCase{"11", false, false, false}));

}  // namespace
