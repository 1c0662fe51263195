// TestDesk: a plug-in with one service, two reports and three rights, built
// and loaded like the real ones.
#include <cstdlib>

#include "StdCtrls.h"
#include "WinResources.h"
#include "uMainBaseForm.h"
#include "uServiceEntry.h"

namespace {

// With ZK_TESTDESK_FAIL_ON_FREE set, the window fails while it is freed, as
// a window whose settings cannot be stored does: what the console does with
// an exception that leaves a destructor.
void FailIfAsked() {
  if (std::getenv("ZK_TESTDESK_FAIL_ON_FREE")) throw Exception("TestDesk failed while it was freed");
}

// The service's window: one button per right, enabled by its right.
class TfrmTestDesk : public TMainBaseForm {
  ZK_CLASS(TfrmTestDesk, TMainBaseForm)

 public:
  TfrmTestDesk(const char* AMode, IServiceHost* AHost, const char* AServiceGUID, const char* AIconName)
      : TMainBaseForm(AMode, AHost, AServiceGUID, AIconName) {
    SetName("frmTestDesk");
    btnAddGroup = AddButton("btnAddGroup", "Добавить группу");
    btnEditGroup = AddButton("btnEditGroup", "Изменить группу");
    btnSendMail = AddButton("btnSendMail", "Разослать");
  }
  ~TfrmTestDesk() override { FailIfAsked(); }

 protected:
  void RegisterAccessFuncs() override {
    for (TButton* button : {btnAddGroup, btnEditGroup, btnSendMail})
      FuncAccessList->Add([button](bool pEnabled) { button->SetEnabled(pEnabled); });
  }

 private:
  TButton* AddButton(const std::string& Name, const std::string& Caption) {
    auto* button = new TButton(this);
    button->SetName(Name);
    button->SetCaption(Caption);
    button->SetParent(Panel1);
    return button;
  }

  TButton* btnAddGroup;
  TButton* btnEditGroup;
  TButton* btnSendMail;
};

const char* const ServiceList[] = {"7A3D5C10-4B2E-4F6A-9C81-2D5E6F708192", nullptr};

const TReportEntry ReportList[] = {
    {"7A3D5C10-4B2E-4F6A-9C81-2D5E6F708193", "Оборот по картам", "Оборот по картам за период"},
    {"7A3D5C10-4B2E-4F6A-9C81-2D5E6F708194", "Остатки", "Остатки"},
    {nullptr, nullptr, nullptr}};

const TAccessEntry AccessList[] = {{1, &ServiceList[0], "Добавление Группы"},
                                   {2, &ServiceList[0], "Редактирование Группы"},
                                   {3, &ServiceList[0], "Рассылка отчетов по e-mail"},
                                   {-1, nullptr, nullptr}};

const TServiceDef Services[] = {
    {"Тестовые Отчеты", "Тестовые отчеты", "ICON1", ReportList, AccessList, &NewServiceForm<TfrmTestDesk>}};

const TServiceTables Tables(ServiceList, Services);

const TIconResource Icon1("ICON1");

}  // namespace

ZK_SERVICE_ENTRY_POINTS(Tables)
ZK_ACCESS_LIST_ENTRY_POINT(Tables)
