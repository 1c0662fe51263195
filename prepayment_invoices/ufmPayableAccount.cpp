/*
 * Runs the invoicing window: lists of clients, client groups and invoices, with the reports and
 * invoice actions that work on them. The constructor builds data sets, actions and pages; FormShow
 * then creates the client locks and opens the queries. The selected page sets FPayMode, from which
 * the current data set, its filter and the reports on offer follow. Editing, deleting, dating,
 * linking payments and synchronising take the client's lock first, work in the session's
 * transaction, and give the lock back at the end. RefreshPayable rereads the invoice list after a
 * change.
 */
#include "ufmPayableAccount.h"

#include <cmath>

#include "DBCtrls.h"
#include "Dialogs.h"
#include "LangPack.h"
#include "PBLPickers.h"
#include "SysUtils.h"
#include "Windows.h"
#include "uChkCount.h"
#include "uClientLocks.h"
#include "uComFormGFG.h"
#include "uComFunctions.h"
#include "uINIConfig.h"
#include "uOraFunctions.h"
#include "uServerDate.h"
#include "udmexlReportGenerate.h"
#include "ufmPayableWizard.h"
#include "ufmPayment.h"
#include "ufmService.h"

namespace {

constexpr TColor Silver = 0xC0C0C0;

// Packs red into the low byte, as TColor expects: Rgb(200, 200, 255) gives 0xFFC8C8, with blue on
// top.
constexpr TColor Rgb(int R, int G, int B) { return static_cast<TColor>(R | (G << 8) | (B << 16)); }

// Creates a persistent field and attaches it last, when name, label and visibility are already
// set. Fields are hidden unless asked for, so those added with only a name and type serve the code
// and do not show in a grid.
TField* AddField(TDataSet* DataSet, const char* Name, TFieldType Type, int Size = 0, const char* Label = nullptr,
                 bool Visible = false) {
  TField* field = CreateFieldOfType(DataSet, Type, Size);
  field->SetFieldName(Name);
  if (Label) field->SetDisplayLabel(Label);
  field->Visible = Visible;
  field->SetDataSet(DataSet);
  return field;
}

// The value comes from no column: the data set's OnCalcFields handler has to fill it. Size limits
// the text that handler may build.
TField* AddCalcField(TDataSet* DataSet, const char* Name, int Size, const char* Label) {
  TField* field = AddField(DataSet, Name, ftString, Size, Label, true);
  field->SetFieldKind(fkCalculated);
  return field;
}

// Shared by the client list and the list of a group's clients, so ClientCalcFields finds the same
// field names in both. Mark adds the RCHECK column in front.
void AddClientFields(TDataSet* D, bool Mark) {
  if (Mark) AddField(D, "RCHECK", ftString, 1, "Выбор", true);
  AddCalcField(D, "clc_client_name", 200, "[№ Клиента] Название");
  AddField(D, "CLIENT_ID", ftFloat);
  AddField(D, "CLIENTTYPE", ftFloat);
  AddField(D, "CLIENT_STATUS", ftInteger);
  AddField(D, "CLIENT_NAME", ftString, 40);
  AddField(D, "ROWID_QUERY", ftString, 18);
  AddField(D, "NAME", ftString, 255);
  AddField(D, "INN", ftString, 30, "ИНН", true);
  AddField(D, "KPP", ftString, 20, "КПП", true);
  AddField(D, "PASPORT", ftString, 100, "Информация", true);
  AddField(D, "ADRESS", ftString, 100, "Адрес", true);
  AddField(D, "DOGOVOR", ftString, 4000, "Договор", true);
  AddField(D, "E_MAIL", ftString, 100, "Эл. адрес", true);
  AddField(D, "REAL_ADDRESS", ftString, 100, "Фактический адрес клиента", true);
  AddField(D, "OKPO", ftString, 20);
  AddField(D, "NAME_FOR_REPORT", ftString, 255);
  AddField(D, "PAYABLE_ID", ftFloat);
  AddField(D, "CLIENT_LOCK", ftFloat);
  AddField(D, "USER_ID", ftFloat);
  AddField(D, "SESSION_ID", ftFloat);
  AddField(D, "ID_FIRM_BUYER", ftFloat);
}

// A mark is a row in the report table: a match on service, query name and row id yields '+', no
// match '-'. The outer join keeps unmarked rows in the list. The text ends without WHERE or ORDER
// BY, so each user appends its own.
const char* const MarksJoin =
    "LEFT JOIN X$ORDER_LINES_REPORT X\n"
    "  ON X.GUID_SERVICE = &GUID_SERVICE AND X.NAME_QUERY = &NAME_QUERY AND X.ROWID_QUERY = V.ROWID_QUERY\n";

// The invoice list's rows with their marks (the list orders them).
const std::string PayableSelect =
    std::string("SELECT CASE WHEN X.GUID_SERVICE IS NULL THEN '-' ELSE '+' END AS RCHECK, V.*, 0 AS P_UPDATE\n") +
    "FROM &SHEMA.V_DRZK_PBL_PAYABLE_LOCK V\n" + MarksJoin;

// The fields of an invoice row.
void AddPayableFields(TOraQuery* q) {
  // The invoice list and the single row of OpenPayableRow both get these fields, since
  // PayableCalcFields reads and fills them by name in either data set.
  AddField(q, "RCHECK", ftString, 1, "Выбор", true);
  AddField(q, "PAYABLE_NUMBER", ftString, 106, "№", true);
  AddField(q, "DATE_PAYABLE", ftDateTime, 0, "Дата", true);
  AddCalcField(q, "clc_client_name", 200, "[№ Клиента] Название");
  AddField(q, "AMOUNT", ftFloat, 0, "Сумма", true);
  AddCalcField(q, "clc_period", 80, "Период");
  AddCalcField(q, "clc_invoice", 120, "Счет-фактура");
  AddField(q, "CASH_DATE", ftDateTime, 0, "Дата оплаты СФ", true);
  AddField(q, "E_MAIL", ftString, 100, "Эл. адрес", true);
  AddField(q, "CURRENCY_NAME", ftString, 512, "Валюта", true);
  AddField(q, "DOGOVOR", ftString, 255, "Договор", true);
  AddField(q, "USER_NAME", ftString, 100, "Кто создал", true);
  AddField(q, "DATE_CREATION", ftDateTime, 0, "Дата создания", true);
  for (const char* f : {"PAYABLE_ID", "CAPTION_NUMBER", "CLIENT_ID", "CLIENTTYPE", "AMOUNT_OF_PAYAMENT", "CURRENCY_ID",
                        "INVOICE_ID", "INVOICE_NUMBER", "PAYABLE_DOC_ID", "USER_ID", "CLIENT_LOCK", "LOCK_USER_ID",
                        "SESSION_ID", "ID_FIRM_BUYER", "P_UPDATE"})
    AddField(q, f, ftFloat);
  AddField(q, "CLIENT_STATUS", ftInteger);
  AddField(q, "ACCOUNT_TYPE", ftInteger);
  AddField(q, "USE_CONTRACT", ftInteger);
  for (const char* f : {"BEGIN_ACNT_PRD", "END_ACNT_PRD", "INVOICE_DATE"}) AddField(q, f, ftDateTime);
  for (const char* f : {"NAME_CL", "CLIENT_NAME", "NAME", "CLIENT_CONTRACT", "COMMENTARY", "PREFIX", "SUFFIX",
                        "PREF_DIVIDER", "SUFF_DIVIDER", "INVOICE_PREFIX", "INVOICE_SUFFIX", "INVOICE_CLIENT_NAME",
                        "ROWID_QUERY"})
    AddField(q, f, ftString, 4000);
}

}  // namespace

// --- The payment date ------------------------------------------------------------------------

TfmToPay::TfmToPay(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema)
    : TDlgBaseForm(AOwner, ASession, ASchema, false, 0) {
  // Only holds the date; actToPayExecute sets the caption and the starting date, and writes the
  // result after OK.
  SetName("fmToPay");
  lblDate = Designed<TLabel>(this, "lblDate", this);
  lblDate->SetCaption("Дата оплаты");
  dtpDate = Designed<TDateTimePicker>(this, "dtpDate", this);
  OkBtn->SetCaption("Применить");
  CancelBtn->SetCaption("Отменить");
}

// --- Creation --------------------------------------------------------------------------------

TfmPayableAccount::TfmPayableAccount(const char* AMode, IServiceHost* AHost, const char* AServiceGUID,
                                     const char* AIconName)
    : TZK_DecorBaseForm(AMode, AHost, AServiceGUID, AIconName) {
  SetName("fmPayableAccount");
  CreateDataSets();
  CreateActions();
  CreatePages();
  CreateParamPages();
}

TfmPayableAccount::~TfmPayableAccount() {
  // The lists may still move while the window's components go: no handler of
  // this window runs any more.
  for (TDataSet* data : std::initializer_list<TDataSet*>{qryClient, qryClientGroup, qryClientOfGroup, OraQuery1}) {
    // OraQuery1's AfterScroll uses the timer and the actions, and the calculation handlers capture
    // this window, so they are detached before those objects are destroyed.
    data->OnCalcFields = nullptr;
    data->AfterScroll = nullptr;
    data->BeforeOpen = nullptr;
  }
}

// Defines the queries without opening them. The handlers set here use timers and controls that
// CreatePages makes later, so no list may be opened before the constructor is through.
void TfmPayableAccount::CreateDataSets() {
  qryClient = Designed<TOraQuery>(this, "qryClient");
  qryClient->SetSQLText(std::string("SELECT CASE WHEN X.GUID_SERVICE IS NULL THEN '-' ELSE '+' END AS RCHECK, V.*\n") +
                        "FROM &SHEMA.V_DRZK_PBL_CLIENT_LOCK V\n" + MarksJoin + "ORDER BY V.client_status, V.client_id");
  // The update statement does nothing, so posting a changed RCHECK runs no change on the view
  // behind the list. The other marked lists below use the same block.
  qryClient->SQLUpdate().SetText("BEGIN\nNULL;\nEND;");
  AddClientFields(qryClient, true);
  qryClient->KeyFields = "CLIENT_ID";
  qryClient->OnCalcFields = [this](TDataSet* D) { ClientCalcFields(D); };

  qryClientGroup = Designed<TOraQuery>(this, "qryClientGroup");
  qryClientGroup->SetSQLText(
      std::string("SELECT CASE WHEN X.GUID_SERVICE IS NULL THEN '-' ELSE '+' END AS RCHECK, V.*, '' AS NAME\n") +
      "FROM &SHEMA.V_DRZK_PBL_CLIENT_GROUP V\n" + MarksJoin + "ORDER BY V.client_group_id, V.client_group_name");
  qryClientGroup->SQLUpdate().SetText("BEGIN\nNULL;\nEND;");
  qryClientGroup->KeyFields = "CLIENT_GROUP_ID";
  AddField(qryClientGroup, "RCHECK", ftString, 1, "Выбор", true);
  AddCalcField(qryClientGroup, "clc_group_name", 200, "[№ группы] Название");
  AddField(qryClientGroup, "CLIENT_GROUP_ID", ftFloat);
  AddField(qryClientGroup, "CLIENT_GROUP_NAME", ftString, 512);
  AddField(qryClientGroup, "FREQUENCY", ftFloat);
  AddField(qryClientGroup, "DURATION", ftFloat);
  AddField(qryClientGroup, "QUANTITY_DURATION", ftFloat);
  AddField(qryClientGroup, "DESCRIPTION", ftString, 4000);
  AddField(qryClientGroup, "ROWID_QUERY", ftString, 18);
  AddField(qryClientGroup, "NAME", ftString, 1);
  qryClientGroup->OnCalcFields = [](TDataSet* D) {
    D->FieldByName("clc_group_name")
        ->SetAsString("[" + D->FieldByName("CLIENT_GROUP_ID")->AsString() + "] " +
                      D->FieldByName("CLIENT_GROUP_NAME")->AsString());
  };

  qryClientOfGroup = Designed<TOraQuery>(this, "qryClientOfGroup");
  // The parameter has the name of the master field, which lets the master link set in CreatePages
  // fill it from the current group.
  qryClientOfGroup->SetSQLText(
      "SELECT V.* FROM &SHEMA.V_DRZK_PBL_CLIENT_GROUP_LOCK V WHERE V.CLIENT_GROUP_ID = :CLIENT_GROUP_ID\n"
      "ORDER BY V.client_status, V.client_id");
  qryClientOfGroup->SQLUpdate().SetText("BEGIN\nNULL;\nEND;");
  AddClientFields(qryClientOfGroup, true);
  AddField(qryClientOfGroup, "CLIENT_GROUP_ID", ftFloat);
  qryClientOfGroup->OnCalcFields = [this](TDataSet* D) { ClientCalcFields(D); };

  OraQuery1->SetSQLText(std::string(PayableSelect) + "ORDER BY V.caption_number");
  OraQuery1->SQLUpdate().SetText("BEGIN\nNULL;\nEND;");
  AddPayableFields(OraQuery1);
  TOraQuery* q = OraQuery1;
  q->OnCalcFields = [this](TDataSet* D) { PayableCalcFields(D); };
  // Disabling and enabling the timer restarts its 400 ms, so the commentary is shown only once the
  // cursor rests. The actions and the top panel follow each move at once.
  q->AfterScroll = [this](TDataSet*) {
    tmrPayableInfo->SetEnabled(false);
    tmrPayableInfo->SetEnabled(true);
    UpdatePayableActions();
    UpdateTopPanel();
  };

  // These queries stay closed until a caller sets p_payable_id; UpdatePayableActions and
  // FillWizard open them for one invoice and close them again.
  auto query = [this](TOraQuery*& Q, const char* Name, const char* View) {
    Q = Designed<TOraQuery>(this, Name);
    Q->SetSQLText(std::string("SELECT * FROM &SHEMA.") + View + " WHERE payable_id = :p_payable_id");
  };
  query(qryPayablePayment, "qryPayablePayment", "V_DRZK_PBL_PAYABLE_PAYMENT");
  query(qryAmountSelling, "qryAmountSelling", "V_DRZK_PBL_AMOUNT_SELLING");
  query(qrySellingForPeriod, "qrySellingForPeriod", "V_DRZK_PBL_SELLING_FOR_PERIOD");
  query(qrySelling, "qrySelling", "V_DRZK_PBL_SELLING");
  opPayable = Designed<TOraPackage>(this, "opPayable");
  opPayable->SetPackageName("OWNER.PCK_DRZK_PBL_MAIN");
  opBglPack = Designed<TOraPackage>(this, "opBglPack");
  opBglPack->SetPackageName("OWNER.BGLPACK");
}

void TfmPayableAccount::CreateActions() {
  // Do is captured by value, because the handler outlives this call.
  auto action = [this](TAction*& Action, const char* Name, const char* Caption, std::function<void()> Do) {
    Action = Designed<TAction>(this, Name);
    Action->SetActionList(ActionList1);
    Action->SetCaption(Caption);
    Action->OnExecute = [Do](TObject*) { Do(); };
  };
  action(actPayableAdd, "actPayableAdd", "Добавить", [this] { actPayableAddExecute(this); });
  actPayableAdd->SetHint("Добавить счет");
  action(actPayableEdit, "actPayableEdit", "Редактировать", [this] { actPayableEditExecute(this); });
  // The number selects the question in DeleteInvoices and is passed on to the package: 0 deletes
  // invoices and leaves their tax invoices, 1 deletes both, 2 deletes only the tax invoices.
  action(actPayableDel, "actPayableDel", "Удалить счета", [this] { DeleteInvoices(0); });
  action(actPBLInvoiceDel, "actPBLInvoiceDel", "Удалить счета и СФ", [this] { DeleteInvoices(1); });
  action(actInvoiceDel, "actInvoiceDel", "Удалить СФ", [this] { DeleteInvoices(2); });
  action(actPayableView, "actPayableView", "Просмотреть счет", [this] { actPayableViewExecute(this); });
  action(actToPay, "actToPay", "Выставить дату оплаты счета-фактуры...", [this] { actToPayExecute(this); });
  action(actPayment, "actPayment", "Закрепление/Открепление платежей", [this] { actPaymentExecute(this); });
  action(actSynchronize, "actSynchronize", "Синхронизировать", [this] { actSynchronizeExecute(this); });
  action(acPBLServices, "acPBLServices", "Настройки", [this] { acPBLServicesExecute(this); });
  action(actSelByGroup, "actSelByGroup", "Выделить по группе клиентов", [this] {
    // The list is reread only when the picker reports a selection; otherwise the marks on screen
    // stay as they are.
    if (PickerLib::GetSelPBLClientByGroup(Session, Shema, CurrentDataSet())) CurrentDataSet()->Refresh();
  });
  CreateGroupActions();
}

void TfmPayableAccount::CreatePages() {
  TabSheet1->SetCaption("Выбор");
  pcObjects = Designed<TPageControl>(this, "pcObjects", TabSheet1);
  pcObjects->Align = alClient;
  pcObjects->Style = tsFlatButtons;
  auto tab = [this](TTabSheet*& Sheet, const char* Name, const char* Caption) {
    Sheet = Designed<TTabSheet>(this, Name);
    Sheet->SetPageControl(pcObjects);
    Sheet->SetCaption(Caption);
  };
  tab(tsClients, "tsClients", "Клиенты");
  tab(tsGroups, "tsGroups", "Группы клиентов");
  tab(tsPay, "tsPay", "Счета");
  pcObjects->OnChange = [this](TObject* Sender) { pcObjectsChange(Sender); };
  // The handler already present is kept and called first, so its page switching still takes place.
  // FClientMode is then derived afresh from FPayMode, as the reports on offer depend on it.
  MainPageControl->OnChange = [this, former = MainPageControl->OnChange](TObject* Sender) {
    if (former) former(Sender);
    FClientMode = FPayMode != mPay;
    UpdateReportAvailability();
  };
  // Makes the data source together with its grid. The grids are read-only; marks are set through
  // the tool bars and not by typing into cells.
  auto grid = [this](TDBGrid*& Grid, const char* Name, TWinControl* Parent, TDataSource*& Source,
                     const char* SourceName, TDataSet* Data) {
    Source = Designed<TDataSource>(this, SourceName);
    Source->SetDataSet(Data);
    Grid = Designed<TDBGrid>(this, Name, Parent);
    Grid->SetDataSource(Source);
    Grid->ReadOnly = true;
  };
  grid(grdClient, "grdClient", tsClients, dsClient, "dsClient", qryClient);
  grid(grdClientGroup, "grdClientGroup", tsGroups, dsClientGroup, "dsClientGroup", qryClientGroup);
  grid(grdClientOfGroup, "grdClientOfGroup", tsGroups, dsClientOfGroup, "dsClientOfGroup", qryClientOfGroup);
  grid(grdPayable, "grdPayable", tsPay, dsPayable, "dsPayable", OraQuery1);
  grdPayable->OnDblClick = [this](TObject* Sender) { grdPayableDblClick(Sender); };
  dsClientOfGroup->SetDataSet(qryClientOfGroup);
  // Makes the clients follow the current group: each move in the group list supplies a new
  // CLIENT_GROUP_ID to the detail query.
  qryClientOfGroup->SetMasterSource(dsClientGroup);
  qryClientOfGroup->SetMasterFields("CLIENT_GROUP_ID");
  // The tool bars' mark buttons.
  auto marks = [this](const char* Prefix, TWinControl* Parent, TDBGrid* Grid) {
    auto* bar = Designed<TToolBar>(this, (std::string("tb") + Prefix).c_str(), Parent);
    auto button = [this, bar](const std::string& Name, const char* Hint, std::function<void()> Do) {
      auto* b = Designed<TToolButton>(this, Name.c_str(), bar);
      b->SetHint(Hint);
      b->OnClick = [Do](TObject*) { Do(); };
    };
    button(std::string("btnCheckAll") + Prefix, "Выделить все", [this, Grid] { CheckAll(Grid); });
    button(std::string("btnUnCheckAll") + Prefix, "Снять выделение", [this, Grid] { UnCheckAll(Grid); });
    button(std::string("btnInvert") + Prefix, "Обратить выделение", [this, Grid] { InvertCheck(Grid); });
  };
  marks("Client", tsClients, grdClient);
  marks("Group", tsGroups, grdClientGroup);
  marks("Pay", tsPay, grdPayable);
  memGroupInfo = Designed<TMemo>(this, "memGroupInfo", tsGroups);
  memGroupInfo->ReadOnly = true;
  memGroupInfo->MaxLength = 255;
  memPayableInfo = Designed<TMemo>(this, "memPayableInfo", tsPay);
  memPayableInfo->ReadOnly = true;
  memPayableInfo->MaxLength = 255;
  // One-shot timer: the handler switches itself off before it shows the text, so it runs once per
  // restart and not every 400 ms.
  auto timer = [this](const char* Name, std::function<void()> Show) {
    auto* t = Designed<TTimer>(this, Name);
    t->SetEnabled(false);
    t->SetInterval(400);
    t->OnTimer = [t, Show](TObject*) {
      t->SetEnabled(false);
      Show();
    };
    return t;
  };
  tmrPayableInfo = timer("tmrPayableInfo", [this] { ShowPayableInfo(); });
  tmrGroupInfo = timer("tmrGroupInfo", [this] { ShowGroupInfo(); });

  rgClients = Designed<TRadioGroup>(this, "rgClients", pnlFilter);
  rgClients->SetCaption("Клиенты");
  for (const char* item : {"Фирмы", "Частные лица", "Все"}) rgClients->Items().Add(item);
  // The order of the items matters: GetTypeFilter and ApplyFilter read 0 as firms, 1 as private
  // persons and 2 as all.
  rgClients->SetItemIndex(2);
  rgClients->OnClick = [this](TObject*) {
    // Firm types mean nothing for private persons, so their box is hidden then, and ApplyFilter
    // leaves their term out on the same condition.
    gbFirmType->SetVisible(rgClients->ItemIndex() != 1);
    ApplyFilter();
  };
  gbFirmType = Designed<TGroupBox>(this, "gbFirmType", pnlFilter);
  gbFirmType->SetCaption("Тип фирмы");
  // The state is set before the click handler is attached, so building the page filters nothing.
  // For the firm type boxes Tag is the CLIENTTYPE value that ApplyFilter writes into its term.
  auto box = [this](TCheckBox*& Box, const char* Name, TWinControl* Parent, const char* Caption, int Tag, bool On,
                    std::function<void()> Click) {
    Box = Designed<TCheckBox>(this, Name, Parent);
    Box->SetCaption(Caption);
    Box->Tag = Tag;
    Box->SetChecked(On);
    Box->OnClick = [Click](TObject*) { Click(); };
  };
  auto firm = [this] { ApplyFilter(); };
  box(chkTypeClient, "chkTypeClient", gbFirmType, "Клиент", 0, true, firm);
  box(chkTypeConsignee, "chkTypeConsignee", gbFirmType, "Грузополучатель", 1, false, firm);
  box(chkTypeBuyer, "chkTypeBuyer", gbFirmType, "Покупатель", 2, false, firm);
  gbAccountType = Designed<TGroupBox>(this, "gbAccountType", tsPay);
  gbAccountType->SetCaption("Тип счета");
  gbAccountType->SetHint("Отображаемые счета");
  auto filter = [this] { ApplyFilter(); };
  box(chkAmount, "chkAmount", gbAccountType, "- На сумму", 0, true, filter);
  box(chkPeriod, "chkPeriod", gbAccountType, "- За период", 1, true, filter);
  box(chkSubject, "chkSubject", gbAccountType, "- На предмет", 2, true, filter);
  box(chkContract, "chkContract", gbAccountType, "- По договору", 3, true, filter);
  gbInvoice = Designed<TGroupBox>(this, "gbInvoice", tsPay);
  gbInvoice->SetCaption("Счет-фактура");
  box(chkInvoiceCreated, "chkInvoiceCreated", gbInvoice, "- Создан", 0, true, filter);
  box(chkInvoiceNotCreated, "chkInvoiceNotCreated", gbInvoice, "- Не создан", 1, true, filter);
}

// The pages are added in the order that SetParamPage counts on: "Invoice" is page 1 and
// "PayableRegister" page 2, after the page that carries lblNoParams.
void TfmPayableAccount::CreateParamPages() {
  lblNoParams = Designed<TLabel>(this, "lblNoParams", TabSheet3);
  lblNoParams->SetCaption("Параметры для данного отчета не предусмотрены");
  tsInvoice = Designed<TTabSheet>(this, "Invoice");
  tsInvoice->SetPageControl(ParamPageControl);
  chkCreateInvoice = Designed<TCheckBox>(this, "chkCreateInvoice", tsInvoice);
  chkCreateInvoice->SetCaption("Создать счет-фактуру");
  chkCreateInvoice->SetHint("Сохранение счета-фактуры в базе");
  edtNextInvoiceNumber = Designed<TVexaMaskEdit>(this, "edtNextInvoiceNumber", tsInvoice);
  edtNextInvoiceNumber->SetEditMode(TEditMode::teNumber);
  edtNextInvoiceNumber->ReadOnly = true;
  edtNextInvoiceNumber->MaxLength = 12;
  dtpInvoiceDate = Designed<TVexaDateTimePicker>(this, "dtpInvoiceDate", tsInvoice);
  chkHideGoodsSeller = Designed<TCheckBox>(this, "chkHideGoodsSeller", tsInvoice);
  chkHideGoodsSeller->SetCaption("Не указывать \"Грузоотправителя\" и \"Грузополучателя\"");
  // Without the right to issue tax invoices the box springs back to unchecked. With it, checking
  // the box fetches the number anew, because the one read in FormShow may have been used since.
  chkCreateInvoice->OnClick = [this](TObject*) {
    if (!chkCreateInvoice->Enabled() || !Access(prIssueTaxInvoices)) {
      chkCreateInvoice->SetChecked(false);
      return;
    }
    edtNextInvoiceNumber->SetEnabled(chkCreateInvoice->Checked());
    if (chkCreateInvoice->Checked()) {
      edtNextInvoiceNumber->SetText(opBglPack->ExecProc("GET_FACTNUM").AsString());
      // Ends the transaction at once, so that reading a number does not leave one open behind the
      // window.
      Session->Commit();
    }
  };
  tsPayableRegister = Designed<TTabSheet>(this, "PayableRegister");
  tsPayableRegister->SetPageControl(ParamPageControl);
  chkShowAccountType = Designed<TCheckBox>(this, "chkShowAccountType", tsPayableRegister);
  chkShowAccountType->SetCaption("Показывать тип счета");
  chkShowAccountType->SetHint("Показывать в отчете тип счета");
}

// These six captions must be excluded after the base form has loaded its own, and they keep the
// text given in CreatePages.
void TfmPayableAccount::LoadCaptions() {
  TZK_DecorBaseForm::LoadCaptions();
  for (TComponent* c : std::initializer_list<TComponent*>{chkAmount, chkPeriod, chkSubject, chkContract,
                                                          chkInvoiceCreated, chkInvoiceNotCreated})
    ExcludeFromTranslation(c);
}

void TfmPayableAccount::RegisterAccessFuncs() {
  TZK_DecorBaseForm::RegisterAccessFuncs();
  // The index is captured by value, so each function keeps its own slot of FAccess. The functions
  // are appended in the order of the rights, after those of the base form; changing that order
  // would assign rights to the wrong slots.
  for (int right = 0; right < PayableAccessCount; ++right)
    FuncAccessList->Add([this, right](bool Enabled) { FAccess[right] = Enabled; });
}

void TfmPayableAccount::FormCreate(TObject* Sender) {
  TZK_DecorBaseForm::FormCreate(Sender);
  FillReportList(PayableReportList, PayableReportCount, true);
  SetReportFormats("Excel");
  pcObjects->SetActivePage(tsClients);
  KeyFieldName = "clc_client_name";
  FDivideClient = GetSettingsIni().ReadString("FACT_SETTINGS", "DivideClient", "0") == "1";
  // A double click therefore edits an invoice where editing is enabled; grdPayableDblClick reads
  // this flag.
  ViewOnDblClick = false;
}

void TfmPayableAccount::FormShow(TObject* Sender) {
  TZK_DecorBaseForm::FormShow(Sender);
  // The lock object and the own session and user ids come before the queries are opened: opening
  // OraQuery1 can already run UpdatePayableActions, which compares the invoice's user with
  // FOwnUserID, and RowColor needs both ids.
  FLocks = std::make_unique<TClientLocks>(Session, Shema);
  FOwnSessionID = FLocks->SessionID();
  FOwnUserID = PARAM_PACK->VariableByName("USER_ID").AsFloat();
  qryClientGroup->Open();
  qryClient->Open();
  OraQuery1->Open();
  SetCurrentDataSet(qryClient);
  RecordCounter()->AddDataSet(qryClient);
  RecordCounter()->AddDataSet(qryClientGroup);
  RecordCounter()->AddDataSet(OraQuery1);
  KeyFieldName = "clc_client_name";
  MainPageControl->SetActivePageIndex(0);
  FClientMode = true;
  edtNextInvoiceNumber->SetText(opBglPack->ExecProc("GET_FACTNUM").AsString());
  dtpInvoiceDate->SetDateTime(GetServerDate(Session));
  // Set after the rights are known; the click handler checks the same right again.
  chkCreateInvoice->SetEnabled(Access(prIssueTaxInvoices));
  // Documents go out by e-mail for those who may send them.
  SetEMailModeAllowed(Access(prEmail));
  SetMasterPageControl(pcObjects);
  // Applied once before the saved firm types are loaded, so the list is filtered even when none of
  // them changes a box.
  ApplyFilter();
  // The firm types of the last session (a restored checked box applies itself).
  LoadGroupBoxChecks(Shema, Name(), *gbFirmType);
  FFreeClients = opPayable->ExecProc("GET_FREE_COUNT_CLNT").AsInteger() == 1;
  UpdateReportAvailability();
  UpdatePayableActions();
  // Starts the delayed display for the first group without waiting for the cursor to move.
  tmrGroupInfo->SetEnabled(false);
  tmrGroupInfo->SetEnabled(true);
  UpdateGroupActions();
}

// A closed or empty list clears the memo, so the commentary of a former row does not remain.
void TfmPayableAccount::ShowPayableInfo() {
  memPayableInfo->SetText(!OraQuery1->Active() || OraQuery1->IsEmpty() ? std::string()
                                                                        : OraQuery1->FieldByName("COMMENTARY")->AsString());
}

// Saving the settings and releasing the locks have separate guards, so a failed save cannot keep
// the locks from being released.
void TfmPayableAccount::FormDestroy(TObject* Sender) {
  TZK_DecorBaseForm::FormDestroy(Sender);
  try {
    SaveGroupBoxChecks(Shema, Name(), *gbFirmType);
  } catch (const Exception&) {
  }
  // Whatever this window's session still holds goes with it.
  try {
    if (FLocks) FLocks->ReleaseAll();
  } catch (const Exception&) {
  }
  // Dropped last, after the release that still needs it.
  FLocks.reset();
}

// --- Lists, colours, filters ------------------------------------------------------------------

void TfmPayableAccount::ClientCalcFields(TDataSet* D) {
  D->FieldByName("clc_client_name")
      ->SetAsString("[" + D->FieldByName("CLIENT_ID")->AsString() + "] " + D->FieldByName("NAME")->AsString());
}

void TfmPayableAccount::PayableCalcFields(TDataSet* D) {
  D->FieldByName("clc_client_name")
      ->SetAsString("[" + D->FieldByName("CLIENT_ID")->AsString() + "] " + D->FieldByName("CLIENT_NAME")->AsString());
  // Only kinds 1 and 3 show a period, and only when its start is known; for other rows the column
  // stays empty.
  const int kind = D->FieldByName("ACCOUNT_TYPE")->AsInteger();
  if ((kind == 1 || kind == 3) && !D->FieldByName("BEGIN_ACNT_PRD")->IsNull())
    D->FieldByName("clc_period")
        ->SetAsString(FormatDateTime("ddddd hh:nn:ss", D->FieldByName("BEGIN_ACNT_PRD")->AsDateTime()) + " - " +
                      FormatDateTime("ddddd hh:nn:ss", D->FieldByName("END_ACNT_PRD")->AsDateTime()));
  // Each divider appears only beside a part that exists. Prefix "A" with divider "-", number 12
  // and no suffix give "№ A-12 от " and the date; a suffix "B" with divider "/" turns the number
  // into "A-12/B".
  if (!D->FieldByName("INVOICE_ID")->IsNull()) {
    const std::string prefix = D->FieldByName("INVOICE_PREFIX")->AsString();
    const std::string suffix = D->FieldByName("INVOICE_SUFFIX")->AsString();
    D->FieldByName("clc_invoice")
        ->SetAsString("№ " + prefix + (prefix.empty() ? "" : D->FieldByName("PREF_DIVIDER")->AsString()) +
                      D->FieldByName("INVOICE_NUMBER")->AsString() +
                      (suffix.empty() ? "" : D->FieldByName("SUFF_DIVIDER")->AsString()) + suffix + " от " +
                      DateToStr(D->FieldByName("INVOICE_DATE")->AsDateTime()));
  }
}

// A foreign lock takes precedence over the colour of the invoice kind. A lock counts as own only
// when user and session both match, so the same user working in a second session also sees grey.
TColor TfmPayableAccount::RowColor(TDataSet* D) const {
  if (!D || !D->Active() || D->IsEmpty()) return clWindow;
  const bool invoices = D == OraQuery1;
  // In the invoice list USER_ID is the user of the invoice and the lock holder is in LOCK_USER_ID;
  // in the client lists USER_ID itself is the lock holder.
  const double lockUser = D->FieldByName(invoices ? "LOCK_USER_ID" : "USER_ID")->AsFloat();
  if (D->FieldByName("CLIENT_LOCK")->AsInteger() == 1 &&
      (lockUser != FOwnUserID || D->FieldByName("SESSION_ID")->AsFloat() != FOwnSessionID))
    return Silver;
  if (!invoices) return clWindow;
  // Kind 2 has no colour of its own and shares the window colour with unknown kinds.
  switch (D->FieldByName("ACCOUNT_TYPE")->AsInteger()) {
    case 0: return Rgb(200, 200, 255);
    case 1: return Rgb(255, 200, 200);
    case 3: return Rgb(200, 255, 200);
    default: return clWindow;
  }
}

// An empty result means no restriction; ApplyFilter then leaves the term and its AND out.
std::string TfmPayableAccount::GetTypeFilter() {
  switch (rgClients->ItemIndex()) {
    case 0: return "client_status=1";
    case 1: return "client_status=0";
    default: return {};
  }
}

// In group mode the marks sit on the groups while the current data set holds their clients, so the
// group list is searched instead. Lookup does this without moving the cursor, which would reload
// the detail list.
bool TfmPayableAccount::HasCheckedRecords() {
  if (FPayMode == mGrpCln)
    return !qryClientGroup->Lookup("RCHECK", Variant("+"), "RCHECK").IsEmptyOrNull();
  return TZK_DecorBaseForm::HasCheckedRecords();
}

// Builds the invoice part of the filter from two groups of boxes joined by AND. With kinds 0 and 1
// checked and both tax-invoice boxes on, the result is "((account_type = 0 OR account_type = 1)
// AND (1 = 1))".
std::string TfmPayableAccount::InvoiceTerm() const {
  std::string type;
  if (chkAmount->Checked() && chkPeriod->Checked() && chkSubject->Checked() && chkContract->Checked()) {
    type = "1 = 1";
  } else {
    if (chkAmount->Checked()) type += "account_type = 0 OR ";
    if (chkPeriod->Checked()) type += "account_type = 1 OR ";
    if (chkSubject->Checked()) type += "account_type = 2 OR ";
    if (chkContract->Checked()) type += "account_type = 3 OR ";
    // Takes off the last three characters, "OR ", and Trim removes the blank left before them.
    // With no kind checked, the term becomes one that no row meets.
    type = Trim(type.size() >= 3 ? type.substr(0, type.size() - 3) : type);
    if (type.empty()) type = "1 = 2";
  }
  // Both parts always: the type part is kept whatever the tax-invoice boxes say.
  std::string tax;
  if (!(chkInvoiceCreated->Checked() && chkInvoiceNotCreated->Checked())) {
    if (chkInvoiceCreated->Checked()) tax += "invoice_number <> null OR ";
    if (chkInvoiceNotCreated->Checked()) tax += "invoice_number = null OR ";
    tax = Trim(tax.size() >= 3 ? tax.substr(0, tax.size() - 3) : tax);
    // Neither tax-invoice box checked means no rows at all, whatever the kinds say.
    if (tax.empty()) return "(1<>1)";
  } else {
    tax = "1 = 1";
  }
  return "((" + type + ") AND (" + tax + "))";
}

// Joins the non-empty terms with AND and sets them on the current data set. In group mode the mark
// filter goes to the group list and the remaining terms to the clients of the group, because only
// the groups carry marks there.
void TfmPayableAccount::ApplyFilter() {
  if (!CurrentDataSet()) return;
  std::string text;
  for (const std::string& term : {GetTypeFilter(), FPayMode == mGrpCln ? std::string() : GetRCheckFilter(),
                                  GetStateFilter(), FPayMode == mPay ? InvoiceTerm() : std::string()})
    if (!term.empty()) text += (text.empty() ? "" : " AND ") + term;
  if (FPayMode == mGrpCln && qryClientGroup->Active()) {
    const std::string marks = GetRCheckFilter();
    if (marks != qryClientGroup->Filter()) {
      qryClientGroup->SetFilter(marks);
      // Filtering is switched off for an empty text, so all groups show again.
      qryClientGroup->SetFiltered(!marks.empty());
    }
  }
  // The firm types, unless private persons are shown.
  if (rgClients->ItemIndex() != 1) {
    std::string fragment;
    for (TCheckBox* b : {chkTypeClient, chkTypeConsignee, chkTypeBuyer})
      if (b->Checked()) fragment += " OR (CLIENTTYPE = " + IntToStr(b->Tag) + ")";
    // Type 3 has no check box; while all clients are shown it is let through whatever the boxes
    // say.
    if (rgClients->ItemIndex() == 2) fragment += " OR (CLIENTTYPE = 3)";
    // substr(4) drops the leading " OR " and must not see an empty text, on which it would throw.
    // With all clients shown and only type 0 checked, the fragment is "((CLIENTTYPE = 0) OR
    // (CLIENTTYPE = 3))".
    fragment = fragment.empty() ? "(CLIENTTYPE = 123)" : "(" + fragment.substr(4) + ")";
    text += (text.empty() ? "" : " AND ") + fragment;
    FFirmTypeFragment = fragment;
  } else {
    FFirmTypeFragment.clear();
  }
  TDataSet* data = CurrentDataSet();
  // FFirmTypeFragment is up to date by now even if the data set is still closed; only the filter
  // itself needs an open one.
  if (!data->Active()) return;
  // An unchanged text is not set again, which spares the list a needless new filter run.
  if (text != data->Filter()) {
    data->SetFilter(text);
    data->SetFiltered(!text.empty());
  }
}

// Creating invoices starts from clients and needs its right, while the three document reports
// start from existing invoices. Reports with other ids are left as they are.
void TfmPayableAccount::UpdateReportAvailability() {
  for (int i = 0; i < RepItemBox->Items().Count(); ++i) {
    TReportObject* report = GetReportObject(i);
    if (!report) continue;
    const std::string& guid = report->ReportGUID();
    bool enabled = true;
    if (SameText(guid, PayableCreateReportGUID))
      enabled = FClientMode && Access(prCreate);
    else if (SameText(guid, PayableInvoiceReportGUID) || SameText(guid, PayableTaxReportGUID) ||
             SameText(guid, PayableWaybillReportGUID))
      enabled = !FClientMode;
    else
      continue;
    RepItemBox->SetItemEnabled(i, enabled);
    // A disabled report is also unchecked, so a choice made on another page cannot stay selected
    // where it no longer applies.
    if (!enabled) RepItemBox->SetChecked(i, false);
  }
}

// Report 2 has the page "Invoice", report 4 "PayableRegister"; the others
// the first page, reports 1 and 3 with the note that they have no options.
void TfmPayableAccount::SetParamPage(int Index) {
  // A negative index means no report is selected and leaves the present page standing.
  if (Index < 0) return;
  TZK_DecorBaseForm::SetParamPage(Index == 2 ? 1 : Index == 4 ? 2 : 0);
  lblNoParams->SetVisible(Index == 1 || Index == 3);
}

void TfmPayableAccount::pcObjectsChange(TObject*) {
  // The list being left loses its filter now, while it is still the current one; ApplyFilter at
  // the end works on the new list.
  if (CurrentDataSet()) {
    CurrentDataSet()->SetFilter("");
    CurrentDataSet()->SetFiltered(false);
  }
  const TPayMode mode = pcObjects->ActivePage() == tsPay      ? mPay
                        : pcObjects->ActivePage() == tsGroups ? mGrpCln
                                                              : mCln;
  // Has to be set before ApplyFilter, which chooses its terms by this mode.
  FPayMode = mode;
  switch (mode) {
    case mCln:
      SetMasterDataSet(nullptr);
      SetCurrentDataSet(qryClient);
      break;
    case mGrpCln:
      // The groups are opened before their clients, since the detail query takes its parameter
      // from the current group.
      if (!qryClientGroup->Active()) qryClientGroup->Open();
      if (!qryClientOfGroup->Active()) qryClientOfGroup->Open();
      SetMasterDataSet(qryClientGroup);
      SetCurrentDataSet(qryClientOfGroup);
      break;
    case mPay:
      if (!OraQuery1->Active()) OraQuery1->Open();
      SetMasterDataSet(nullptr);
      SetCurrentDataSet(OraQuery1);
      break;
  }
  // Only the groups page has a master list, so the flag and the master data set are set for that
  // mode alone.
  RunByMasters = mode == mGrpCln;
  const bool clientMode = mode != mPay;
  // Moving between clients and groups leaves the reports on offer unchanged; only a move to or
  // from the invoices recomputes them.
  if (clientMode != FClientMode) {
    FClientMode = clientMode;
    UpdateReportAvailability();
  }
  ApplyFilter();
  UpdateTopPanel();
  UpdatePayableActions();
  UpdateGroupActions();
}

// Does not set FPayMode itself: selecting the page leads to pcObjectsChange, which sets it along
// with the data sets and filters.
void TfmPayableAccount::SetPayMode(TPayMode Value) {
  if (Value == FPayMode) return;
  pcObjects->SelectPage(Value == mCln ? tsClients : Value == mGrpCln ? tsGroups : tsPay);
}

// Derives the state of the invoice actions from the current row, the rights and the ownership.
// Without a row, kind is -1 and row guards the field reads, so only adding can stay enabled. It
// runs after each move in the list and after a reread.
void TfmPayableAccount::UpdatePayableActions() {
  const bool open = OraQuery1->Active();
  const bool row = open && !OraQuery1->IsEmpty();
  const bool own = row && OraQuery1->FieldByName("USER_ID")->AsFloat() == FOwnUserID;
  const bool tax = row && !OraQuery1->FieldByName("INVOICE_ID")->IsNull();
  const int kind = row ? OraQuery1->FieldByName("ACCOUNT_TYPE")->AsInteger() : -1;
  bool lines = false;
  // Kind 2 counts as having content only if it has stored lines, which takes a query for that row;
  // kinds 0, 1 and 3 pass without one.
  if (row && kind == 2) {
    qrySelling->Close();
    qrySelling->ParamByName("p_payable_id")->SetAsFloat(OraQuery1->FieldByName("PAYABLE_ID")->AsFloat());
    qrySelling->Open();
    lines = !qrySelling->IsEmpty();
    qrySelling->Close();
  }
  const bool content = lines || kind == 0 || kind == 1 || kind == 3;
  actPayableAdd->SetEnabled(open && Access(prCreate));
  // An invoice that already has a tax invoice can be neither edited here nor have its payments
  // changed. Someone else's invoice needs the matching right.
  actPayableEdit->SetEnabled(row && (Access(prEditOthers) || own) && !tax);
  for (TAction* a : {actPayableDel, actPBLInvoiceDel, actInvoiceDel}) a->SetEnabled(row && (Access(prDeleteOthers) || own));
  actPayableView->SetEnabled(row);
  actToPay->SetEnabled(row && tax);
  actPayment->SetEnabled(row && Access(prLinkPayments) && !tax && content);
  actSynchronize->SetEnabled(row && Access(prIssueTaxInvoices) && content &&
                             !OraQuery1->FieldByName("INVOICE_NUMBER")->IsNull());
}

// Closes and reopens the query so that the rows come fresh from the database, then looks for the
// given row. A null LocateField skips the search, as after a deletion, when there is no row to
// return to.
void TfmPayableAccount::RefreshPayable(const char* LocateField, const Variant& Value) {
  OraQuery1->Close();
  OraQuery1->Open();
  ApplyFilter();
  if (LocateField) OraQuery1->Locate(LocateField, Value);
  UpdatePayableActions();
}

void TfmPayableAccount::grdPayableDblClick(TObject*) {
  // Going through the action and testing Enabled keeps a double click under the same conditions as
  // the menu command.
  if (ViewOnDblClick)
    actPayableView->Execute();
  else if (actPayableEdit->Enabled())
    actPayableEdit->Execute();
}



// --- Invoice actions --------------------------------------------------------------------------

void TfmPayableAccount::StartWork() {
  // Several steps may call this; a transaction already open is joined and not started twice.
  if (!Session->InTransaction()) Session->StartTransaction();
}

// Builds and saves the document of an invoice inside the caller's transaction. False means that no
// lines came out and nothing was saved, and the caller rolls back. Errors pass through to the
// caller.
bool TfmPayableAccount::StoreDocument(int PayableID, uint8_t AccountType, TdmexlReportGenerate** Kept) {
  TdmexlReportGenerate* generator = TdmexlReportGenerate::Create(this, Session, Shema, PayableID, 0, AccountType);
  struct TFree {
    TdmexlReportGenerate* Module;
    ~TFree() {
      if (Module) Module->Free();
    }
  } holder{generator};
  // Checked first, so that no parameters or document are written for an invoice without lines.
  if (generator->BuildLines(1) < 1) return false;
  generator->FillDictionary();
  generator->StoreParameters();
  generator->SaveDocument(generator->cldsParametersOfDoc, generator->ds);
  if (Kept) {
    *Kept = generator;
    holder.Module = nullptr;
  }
  return true;
}

// Opens one invoice through the same select, fields and calculations as the list, without moving
// the list's cursor. The caller owns the query.
std::unique_ptr<TOraQuery> TfmPayableAccount::OpenPayableRow(double PayableID) {
  auto row = std::make_unique<TOraQuery>(nullptr);
  row->SetSession(Session);
  row->SetSQLText(PayableSelect + "WHERE V.PAYABLE_ID = :PAYABLE_ID");
  fSetShemaComponent(row.get(), Shema);
  // The marks join needs the list's macro values, otherwise RCHECK would not match what the list
  // shows. They can be copied only after the SQL text has been set.
  for (const char* name : {"GUID_SERVICE", "NAME_QUERY"})
    if (TMacro* macro = OraQuery1->FindMacro(name)) {
      row->MacroByName(name)->SetValue(macro->Value());
      row->MacroByName(name)->Active = macro->Active;
    }
  AddPayableFields(row.get());
  row->OnCalcFields = [this](TDataSet* D) { PayableCalcFields(D); };
  row->ParamByName("PAYABLE_ID")->SetAsFloat(PayableID);
  // The list's filter applies here too, so the result is empty when the list would hide this
  // invoice. Callers must allow for that.
  row->SetFilter(OraQuery1->Filter());
  row->SetFiltered(OraQuery1->Filtered());
  row->Open();
  return row;
}

// Creates a provisional invoice before the wizard opens, so that the wizard has an id to attach
// lines to. It exists only in the open transaction: cancelling, an error or a document without
// lines rolls it back.
void TfmPayableAccount::actPayableAddExecute(TObject*) {
  auto* wizard = CreateComponent<TfmPayableWizard>(this, Session, Shema);
  struct TFree {
    TfmPayableWizard* Form;
    ~TFree() { Form->Free(); }
  } holder{wizard};
  wizard->CanEditServices = Access(prEditServices);
  wizard->Locks = FLocks.get();
  try {
    StartWork();
    const TDateTime today = GetServerDate(Session);
    const double id = FLocks->NextID("PBL_PAYABLE_ID");
    opPayable->ExecProc("PAYABLE_CREATION",
                        {Variant(0), Variant(wizard->ClientStatus), Variant::Null(), Variant::Null(), Variant::Null(),
                         Variant(1), Variant(today), Variant::Null(), Variant::Null(), Variant::Null(), Variant::Null(),
                         Variant(id)});
    // Zero stands for no client chosen yet; the release at the end tests for it.
    wizard->ClientID = 0;
    wizard->SetCurrencyID(1);
    wizard->dtpDate->SetDateTime(today);
    int y, m, d;
    DecodeDate(today, y, m, d);
    // Presets the current month up to its last millisecond, which is 1/86400000 of a day. In
    // December the end is 1 January of the next year minus one millisecond, that is 31 December
    // 23:59:59.999.
    wizard->ScrollDateTime1->SetPeriod(EncodeDate(y, m, 1),
                                       TDateTime(EncodeDate(m == 12 ? y + 1 : y, m == 12 ? 1 : m + 1, 1).Value -
                                                 1.0 / 86400000));
    wizard->IsEditing = false;
    wizard->SetPayableID(static_cast<int>(id));
    wizard->SetAmountServiceID(opPayable->ExecProc("DEFAULT_SERVICE").AsInteger());
    wizard->SetAccountType(2);
    wizard->BulkMode = false;
  } catch (const Exception& e) {
    Session->Rollback();
    Warn(Format("Ошибка при создании счета [%s]", {e.Message()}));
    return;
  }
  if (wizard->ShowModal() == mrOk) {
    try {
      // Nothing to store undoes the provisional invoice as well. The message is limited to kinds 1
      // and 3, the ones that depend on a period.
      if (!StoreDocument(wizard->PayableID(), wizard->AccountType())) {
        Session->Rollback();
        if (wizard->AccountType() == 1 || wizard->AccountType() == 3)
          Warn(Format("Для клиента %s счет не создан. Нет транзакций за указанный период", {wizard->edtClient->Text()}));
      } else {
        Session->Commit();
        // Placed after the commit, so the reread list can show the new invoice and move to it.
        RefreshPayable("PAYABLE_ID", Variant(wizard->PayableID()));
      }
    } catch (const Exception& e) {
      Session->Rollback();
      Warn(Format("Ошибка при создании счета [%s]", {e.Message()}));
    }
  } else {
    Session->Rollback();
  }
  // Reached after OK and after Cancel alike, once the transaction has ended. A failed release
  // gives a warning and cannot undo an invoice already committed.
  try {
    if (wizard->ClientID != 0) FLocks->Release(wizard->ClientID, wizard->ClientStatus);
  } catch (const Exception& e) {
    Warn(Format("Ошибка при завершении создания счета [%s]", {e.Message()}));
  }
}

// Copies the current list row into the wizard, for editing or for viewing. Needs an open list that
// is not empty. A view leaves out the firm buyer, the preset period and the default service, which
// only editing needs.
void TfmPayableAccount::FillWizard(TfmPayableWizard* Wizard, bool ForView) {
  TDataSet* q = OraQuery1;
  Wizard->IsEditing = true;
  Wizard->StoredCaptionNumber = q->FieldByName("CAPTION_NUMBER")->AsInteger();
  Wizard->ClientID = q->FieldByName("CLIENT_ID")->AsFloat();
  if (!ForView) Wizard->FirmBuyerID = q->FieldByName("ID_FIRM_BUYER")->AsFloat();
  Wizard->edtClient->SetText(q->FieldByName("CLIENT_NAME")->AsString());
  Wizard->ClientStatus = q->FieldByName("CLIENT_STATUS")->AsInteger();
  Wizard->dtpDate->SetDateTime(q->FieldByName("DATE_PAYABLE")->AsDateTime());
  Wizard->SetPayableID(q->FieldByName("PAYABLE_ID")->AsInteger());
  Wizard->SetCurrencyID(q->FieldByName("CURRENCY_ID")->AsInteger());
  Wizard->rgUseContract->SetItemIndex(q->FieldByName("USE_CONTRACT")->AsInteger());
  Wizard->memCommentary->SetText(q->FieldByName("COMMENTARY")->AsString());
  Wizard->Dogovor = q->FieldByName("DOGOVOR")->AsString();
  // The presets come first; the stored period or amount read below then replaces them where the
  // invoice has one.
  if (!ForView) {
    const TDateTime today = GetServerDate(Session);
    int y, m, d;
    DecodeDate(today, y, m, d);
    Wizard->ScrollDateTime1->SetPeriod(EncodeDate(y, m, 1),
                                       TDateTime(EncodeDate(m == 12 ? y + 1 : y, m == 12 ? 1 : m + 1, 1).Value -
                                                 1.0 / 86400000));
    Wizard->SetAmountServiceID(opPayable->ExecProc("DEFAULT_SERVICE").AsInteger());
  }
  const int kind = q->FieldByName("ACCOUNT_TYPE")->AsInteger();
  const Variant id(q->FieldByName("PAYABLE_ID")->AsFloat());
  // Kinds 1 and 3 keep their period in one query, kind 0 its amount and service in another. If no
  // row is found, what the wizard already shows stays.
  if (kind == 1 || kind == 3) {
    qrySellingForPeriod->Close();
    qrySellingForPeriod->ParamByName("p_payable_id")->SetValue(id);
    qrySellingForPeriod->Open();
    if (!qrySellingForPeriod->IsEmpty())
      Wizard->ScrollDateTime1->SetPeriod(qrySellingForPeriod->FieldByName("BEGIN_DATE")->AsDateTime(),
                                         qrySellingForPeriod->FieldByName("END_DATE")->AsDateTime());
    qrySellingForPeriod->Close();
  } else if (kind == 0) {
    qryAmountSelling->Close();
    qryAmountSelling->ParamByName("p_payable_id")->SetValue(id);
    qryAmountSelling->Open();
    if (!qryAmountSelling->IsEmpty()) {
      Wizard->edtAmount->SetText(FormatFloat("0.00", qryAmountSelling->FieldByName("AMOUNT_OF_SALE")->AsFloat()));
      Wizard->SetAmountServiceID(qryAmountSelling->FieldByName("SERVICE_ID")->AsInteger());
    }
    qryAmountSelling->Close();
  }
  // The kind is set last, when the values that belong to it are already in the wizard.
  Wizard->SetAccountType(static_cast<uint8_t>(kind));
  if (kind == 3) Wizard->rgUseContract->SetEnabled(false);
}

void TfmPayableAccount::actPayableEditExecute(TObject*) {
  // The row's keys are copied before the wizard opens, because the refresh after saving reopens
  // the list and loses the position.
  if (!OraQuery1->Active() || OraQuery1->IsEmpty()) return;
  const double client = OraQuery1->FieldByName("CLIENT_ID")->AsFloat();
  const int status = OraQuery1->FieldByName("CLIENT_STATUS")->AsInteger();
  const Variant payable(OraQuery1->FieldByName("PAYABLE_ID")->AsFloat());
  // Taken or refused in one step.
  if (!FLocks->Take(client, status)) {
    Notify("С данным клиентом работает другой пользователь");
    return;
  }
  auto* wizard = CreateComponent<TfmPayableWizard>(this, Session, Shema);
  struct TFree {
    TfmPayableWizard* Form;
    ~TFree() { Form->Free(); }
  } holder{wizard};
  try {
    wizard->CanEditServices = Access(prEditServices);
    wizard->Locks = FLocks.get();
    FillWizard(wizard, false);
    StartWork();
    if (wizard->ShowModal() == mrOk) {
      try {
        // The invoice may have been deleted since the list was read; the package answers -1 then.
        // The work is rolled back and the list reread, so the vanished row goes.
        if (opPayable->ExecProc("PAYABLE_INCLUDE", {Variant(wizard->PayableID())}).AsInteger() == -1) {
          Session->Rollback();
          Notify("Счет был удален, редактированние невозможно");
          RefreshPayable(nullptr, Variant());
        } else if (!StoreDocument(wizard->PayableID(), wizard->AccountType())) {
          Session->Rollback();
          if (wizard->AccountType() == 1 || wizard->AccountType() == 3)
            Warn(Format("Для клиента %s счет не изменен. Нет транзакций за указанный период",
                        {wizard->edtClient->Text()}));
        } else {
          Session->Commit();
          RefreshPayable("PAYABLE_ID", payable);
        }
      } catch (const Exception& e) {
        Session->Rollback();
        Warn(Format("Ошибка при изменение счета [%s]", {e.Message()}));
      }
    } else {
      Session->Rollback();
    }
  } catch (const Exception& e) {
    Session->Rollback();
    Warn(Format("Ошибка при изменение счета [%s]", {e.Message()}));
  }
  // Runs after saving, cancelling and handled errors alike, each of which has already ended the
  // transaction. ReleaseAll gives back every lock held through FLocks, so a client changed in the
  // wizard needs no separate release.
  try {
    FLocks->ReleaseAll();
  } catch (const Exception& e) {
    Warn(Format("Ошибка при завершении изменения счета [%s]", {e.Message()}));
  }
}

// Deletes the marked invoices in one transaction. Those whose client is locked by someone else are
// skipped and listed in a warning, while the rest are still deleted. An error undoes all deletions
// and is passed on after the locks are released.
void TfmPayableAccount::DeleteInvoices(int InvoiceDel) {
  static const char* const Questions[3][2] = {
      {"Вы действительно хотите удалить выбранные счета (счета-фактуры не будут удалены)?", "Удаление счетов"},
      {"Вы действительно хотите удалить выбранные счета со счетами-фактурами?", "Удаление счетов и счетов-фактур"},
      {"Вы действительно хотите удалить счета-фактуры по выбранным счетам?", "Удаление счетов-фактур"}};
  if (!AskYesNo(Questions[InvoiceDel][0], Questions[InvoiceDel][1])) return;
  std::string lockedNumbers, lockedClients;
  int lastRecord = 0;
  // Keeps the grid still during the walk; both ways out of the method must turn the controls on
  // again.
  OraQuery1->DisableControls();
  try {
    StartWork();
    for (OraQuery1->First(); !OraQuery1->Eof(); OraQuery1->Next()) {
      if (OraQuery1->FieldByName("RCHECK")->AsString() != "+") continue;
      const double client = OraQuery1->FieldByName("CLIENT_ID")->AsFloat();
      const int status = OraQuery1->FieldByName("CLIENT_STATUS")->AsInteger();
      if (!FLocks->Take(client, status)) {
        lockedNumbers += " " + OraQuery1->FieldByName("CAPTION_NUMBER")->AsString();
        lockedClients += " " + OraQuery1->FieldByName("clc_client_name")->AsString();
        continue;
      }
      opPayable->ExecProc("PAYABLE_DELETING", {OraQuery1->FieldByName("PAYABLE_ID")->Value(), Variant(InvoiceDel)});
      // Remembers the position of the last deleted invoice, as its id will no longer be found
      // after the reread.
      lastRecord = OraQuery1->RecNo();
    }
    if (!lockedNumbers.empty())
      Warn("Нельзя удалить счета:\r\n" + lockedNumbers + "\r\nт.к. клиенты заблокированы другими пользователями:\r\n" +
           lockedClients);
    Session->Commit();
  } catch (const Exception& e) {
    // The controls and locks are restored before the error goes on, since nothing after the
    // rethrow is executed.
    Session->Rollback();
    OraQuery1->EnableControls();
    FLocks->ReleaseAll();
    throw;
  }
  RefreshPayable(nullptr, Variant());
  // The shortened list may end before that position: if the last deletion was at 10 and 8 rows
  // remain, the cursor goes to 8.
  if (lastRecord > 0 && !OraQuery1->IsEmpty()) OraQuery1->SetRecNo(std::min(lastRecord, OraQuery1->RecordCount()));
  OraQuery1->EnableControls();
  // The locks are held past the commit, so nobody else can take these clients while the deletion
  // is still pending.
  FLocks->ReleaseAll();
}

// Shows the invoice in the editing wizard with its inputs disabled. No client lock is taken, so it
// also opens while another user works with the client.
void TfmPayableAccount::actPayableViewExecute(TObject*) {
  if (!OraQuery1->Active() || OraQuery1->IsEmpty()) return;
  auto* wizard = CreateComponent<TfmPayableWizard>(this, Session, Shema);
  struct TFree {
    TfmPayableWizard* Form;
    ~TFree() { Form->Free(); }
  } holder{wizard};
  FillWizard(wizard, true);
  for (TControl* c : std::initializer_list<TControl*>{
           wizard->rgUseContract, wizard->btnClient, wizard->btnCurrency, wizard->btnService, wizard->edtService,
           wizard->btnAddSelling, wizard->btnEditSelling, wizard->btnDelSelling, wizard->rgAccountType,
           wizard->ScrollDateTime1, wizard->edtAmount, wizard->edtCurrency, wizard->dtpDate, wizard->edtClient,
           wizard->memCommentary, wizard->edtNumber})
    c->SetEnabled(false);
  for (TControl* c : std::initializer_list<TControl*>{wizard->btnAddSelling, wizard->btnEditSelling,
                                                      wizard->btnDelSelling, wizard->OkBtn, wizard->CancelBtn})
    c->SetVisible(false);
  // Hiding the line buttons is not enough, as a double click on the grid would still reach its
  // handler.
  wizard->grdSelling->OnDblClick = nullptr;
  wizard->btnClose->SetVisible(true);
  bool onlyToEnd = false;
  {
    Variant v = GetSettingsIni().ReadString("FACT_SETTINGS", "cnfPaymentOnlyToEnd", "0");
    onlyToEnd = v.AsString() == "1" || SameText(v.AsString(), "True");
  }
  const TDateTime today = GetServerDate(Session);
  // The end of today is the whole day plus one day minus a millisecond, that is 23:59:59.999.
  // Without the setting, null is passed in place of a date.
  const Variant end = onlyToEnd ? Variant(TDateTime(std::floor(today.Value) + 1 - 1.0 / 86400000)) : Variant::Null();
  const std::string payments =
      opPayable->ExecProc("GET_PAYAMENT_ORDER_LIST", {Variant(wizard->PayableID()), end, Variant(0)}).AsString();
  // The payments are added only to the text on screen; the stored commentary stays as it is.
  if (!payments.empty()) wizard->memCommentary->SetText(wizard->memCommentary->Text() + "\r\n\r\nПлатежи:\r\n" + payments);
  wizard->ShowModal();
  // A view writes nothing.
  if (Session->InTransaction()) Session->Rollback();
}

// Asks for the payment date of the tax invoice and writes it under the client's lock. The lock is
// released on each way out, and an error is rolled back and passed on.
void TfmPayableAccount::actToPayExecute(TObject*) {
  if (!OraQuery1->Active() || OraQuery1->IsEmpty()) return;
  const double client = OraQuery1->FieldByName("CLIENT_ID")->AsFloat();
  const int status = OraQuery1->FieldByName("CLIENT_STATUS")->AsInteger();
  if (!FLocks->Take(client, status)) {
    Notify("С данным клиентом работает другой пользователь");
    return;
  }
  auto* dialog = CreateComponent<TfmToPay>(this, Session, Shema);
  struct TFree {
    TfmToPay* Form;
    ~TFree() { Form->Free(); }
  } holder{dialog};
  try {
    // Read before the dialog, and used afterwards both for the update and for finding the row in
    // the reread list.
    const Variant invoice = OraQuery1->FieldByName("INVOICE_ID")->Value();
    dialog->SetCaption(Format(TranslateAplText(rstr_fmtAccountNum), {OraQuery1->FieldByName("clc_invoice")->AsString()}));
    dialog->dtpDate->SetDateTime(OraQuery1->FieldByName("CASH_DATE")->IsNull()
                                     ? GetServerDate(Session)
                                     : OraQuery1->FieldByName("CASH_DATE")->AsDateTime());
    if (dialog->ShowModal() == mrOk) {
      // floor cuts off the time of day, so only the date is stored: 45000.75 becomes 45000.
      opBglPack->ExecProc("UPD_SALEBOOKITEMCASH_DATE",
                          {invoice, Variant(TDateTime(std::floor(dialog->dtpDate->DateTime().Value)))});
      Session->Commit();
      RefreshPayable("INVOICE_ID", invoice);
    }
  } catch (...) {
    Session->Rollback();
    FLocks->Release(client, status);
    throw;
  }
  FLocks->Release(client, status);
}

// Hands the invoice's sum, paid amount, currency and client to the payments dialog while the
// client is locked. The list is reread only when the dialog reports mrOk, since the paid amount
// may have changed then.
void TfmPayableAccount::actPaymentExecute(TObject*) {
  if (!OraQuery1->Active() || OraQuery1->IsEmpty()) return;
  const double client = OraQuery1->FieldByName("CLIENT_ID")->AsFloat();
  const int status = OraQuery1->FieldByName("CLIENT_STATUS")->AsInteger();
  const Variant payable(OraQuery1->FieldByName("PAYABLE_ID")->AsFloat());
  if (!FLocks->Take(client, status)) {
    MessageBox(Handle(), "С данным клиентом работает другой пользователь.", "", MB_OK);
    return;
  }
  try {
    StartWork();
    if (RunPayments(this, Session, Shema, payable.AsInteger(), OraQuery1->FieldByName("AMOUNT")->AsFloat(),
                    OraQuery1->FieldByName("AMOUNT_OF_PAYAMENT")->AsFloat(),
                    OraQuery1->FieldByName("CURRENCY_ID")->AsInteger(), client, status) == mrOk)
      RefreshPayable("PAYABLE_ID", payable);
  } catch (...) {
    Session->Rollback();
    FLocks->ReleaseAll();
    throw;
  }
  FLocks->ReleaseAll();
}

// Rewrites the stored document of an invoice that already exists. The work is committed as a whole
// or rolled back, and the lock is held until that is decided.
void TfmPayableAccount::actSynchronizeExecute(TObject*) {
  if (!OraQuery1->Active() || OraQuery1->IsEmpty()) return;
  const double client = OraQuery1->FieldByName("CLIENT_ID")->AsFloat();
  const int status = OraQuery1->FieldByName("CLIENT_STATUS")->AsInteger();
  const Variant payable(OraQuery1->FieldByName("PAYABLE_ID")->AsFloat());
  // The stored document is rewritten under the client's lock.
  if (!FLocks->Take(client, status)) {
    Notify("С данным клиентом работает другой пользователь");
    return;
  }
  try {
    StartWork();
    TdmexlReportGenerate* generator = TdmexlReportGenerate::Create(
        this, Session, Shema, payable.AsInteger(), 0, static_cast<uint8_t>(OraQuery1->FieldByName("ACCOUNT_TYPE")->AsInteger()));
    struct TFree {
      TdmexlReportGenerate* Module;
      ~TFree() { Module->Free(); }
    } holder{generator};
    // The mode has to be set before Synchronise is called on the generator.
    generator->SyncMode = true;
    generator->Synchronise();
    Session->Commit();
  } catch (...) {
    Session->Rollback();
    FLocks->Release(client, status);
    throw;
  }
  FLocks->Release(client, status);
  // The work is committed and the lock released by now, so a failed reread is ignored: it must not
  // look like a failed synchronisation.
  try {
    RefreshPayable("PAYABLE_ID", payable);
  } catch (const Exception&) {
  }
}

void TfmPayableAccount::acPBLServicesExecute(TObject*) { RunServiceSettings(Session, Shema, Access(prEditServices)); }
