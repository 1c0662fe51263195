// ReportDesk: a report-list plug-in for zkconsole run: clients with e-mail
// addresses, two reports over a small report module, and a parameter page
// whose two options contradict each other and a note of at most 10
// characters.
#include "../../Source/FormReposit/FakeReport.h"
#include "DBClient.h"
#include "StdCtrls.h"
#include "uServiceEntry.h"
#include "uZK_DecorBaseForm.h"

namespace {

class TfrmReportDesk : public TZK_DecorBaseForm {
  ZK_CLASS(TfrmReportDesk, TZK_DecorBaseForm)

 public:
  // Builds what the window needs before FormCreate runs: the client list and the controls of the
  // parameter page.
  TfrmReportDesk(const char* AMode, IServiceHost* AHost, const char* AServiceGUID, const char* AIconName)
      : TZK_DecorBaseForm(AMode, AHost, AServiceGUID, AIconName) {
    SetName("frmReportDesk");
    Clients = new TClientDataSet(this);
    Clients->SetName("cdsClients");
    // The fields must be defined before CreateDataSet, which makes the data set from them, and
    // AppendRecord gives its values in this same order.
    Clients->FieldDefs().Add("ID", ftInteger);
    Clients->FieldDefs().Add("RCHECK", ftString, 1);
    Clients->FieldDefs().Add("NAME", ftString, 60);
    Clients->FieldDefs().Add("E_MAIL", ftString, 100);
    Clients->CreateDataSet();
    const char* const clients[][2] = {{"Альфа", "alfa@x.ru"}, {"Бета", ""}, {"Гамма", "gamma@x.ru"}};
    // IDs run from 1 to 3 and each client starts with "-" in RCHECK. The empty address of the
    // second client is stored as Null, so the list has one client without an e-mail address.
    for (int i = 0; i < 3; ++i)
      Clients->AppendRecord({Variant(i + 1), Variant("-"), Variant(clients[i][0]),
                             *clients[i][1] ? Variant(clients[i][1]) : Variant::Null()});
    auto* page = new TTabSheet(this);
    page->SetPageControl(ParamPageControl);
    chkUseIncomes = AddCheckBox(page, "chkUseIncomes", "Доходы");
    chkUseExpenses = AddCheckBox(page, "chkUseExpenses", "Расходы");
    auto* note = new TEdit(this);
    note->SetName("edtNote");
    note->MaxLength = 10;
    note->SetParent(page);
  }

  // The inherited part runs first; then the reports and the clients are handed to the base form.
  void FormCreate(TObject* Sender) override {
    TZK_DecorBaseForm::FormCreate(Sender);
    FillReportList(Reports, 2, false);
    SetCurrentDataSet(Clients);
    SetEMailModeAllowed(true);
  }
  // Refuses only when both boxes are checked; one or neither passes. Message is set only together
  // with false.
  bool CheckReportParams(TRepCaptionItemList*, std::string& Message) override {
    if (!(chkUseIncomes->Checked() && chkUseExpenses->Checked())) return true;
    Message = "Доходы и расходы не выбираются вместе";
    return false;
  }
  // Each call makes a new report titled with the item's caption. Item is used without a check, so
  // it must not be null.
  IEXLReportDMPtr FormReport(TRepCaptionItem* Item) override {
    auto report = std::make_shared<TFakeReport>();
    report->SetTitle(Item->Caption);
    return report;
  }
  TDataSet* GetReportDataSet(TDataSet* DataSet, bool) override { return DataSet; }

  // Public because the Services table outside the class refers to it.
  static const TReportEntry Reports[];

 private:
  TCheckBox* AddCheckBox(TWinControl* Parent, const char* Name, const char* Caption) {
    auto* box = new TCheckBox(this);
    box->SetName(Name);
    box->SetCaption(Caption);
    box->SetParent(Parent);
    return box;
  }

  TClientDataSet* Clients;
  TCheckBox* chkUseIncomes;
  TCheckBox* chkUseExpenses;
};

// The null pointer ends the list.
const char* const ServiceList[] = {"5B8E1D20-6C3F-4A7B-8D92-3E6F708192A3", nullptr};

// The row of null pointers ends the table, so a new report goes above it.
const TReportEntry TfrmReportDesk::Reports[] = {
    {"5B8E1D20-6C3F-4A7B-8D92-3E6F708192A4", "Оборот клиентов", "Оборот клиентов за период"},
    {"5B8E1D20-6C3F-4A7B-8D92-3E6F708192A5", "Остатки", "Остатки на конец периода"},
    {nullptr, nullptr, nullptr}};

// Holds just the closing row with -1: this service declares no rights.
const TAccessEntry AccessList[] = {{-1, nullptr, nullptr}};

// Ties the service's names and icon to its reports, its rights and the function that makes its
// window.
const TServiceDef Services[] = {{"Отчеты по клиентам", "Отчеты по клиентам", "ICON1", TfrmReportDesk::Reports,
                                 AccessList, &NewServiceForm<TfrmReportDesk>}};

// Built from the two tables above and passed to both entry point macros.
const TServiceTables Tables(ServiceList, Services);

}  // namespace

ZK_SERVICE_ENTRY_POINTS(Tables)
ZK_ACCESS_LIST_ENTRY_POINT(Tables)
