// TEmitentFrm: the parameter pages. Each report shows one page of options;
// the selection panels call PickerLib's pickers and keep what was picked in
// the window's item lists.
#include <array>

#include "IssuerPickers.h"
#include "LangPack.h"
#include "Pickers.h"
#include "SysUtils.h"
#include "uEmitentFrm.h"

namespace {

// The page of each report, by report index.
constexpr std::array<int, EmitentReportCount> ReportPages = {4, 0, 2, 1, 3, 5, 6, 7, 8, 9, 10, 11, 12};
// Row 8 of the report table. SetParamPage hides the period for it, RepItemBoxClick hides the
// online filter, and FormReport skips SetPeriod for the same index, written there as a plain 8.
constexpr int NoPeriodReport = 8;
const char* const NoParameters = "Параметры для данного отчета не предусмотрены ";

// "[k0, k1, k2], " of every outlet, the final separator dropped.
std::string OutletText(const TDBItemList& List) {
  std::string text;
  for (const auto& item : List.Items())
    text += "[" + item->Keys[0].AsString() + ", " + item->Keys[1].AsString() + ", " + item->Keys[2].AsString() + "], ";
  // Keys 5, 12 and 3 build "[5, 12, 3], ", 12 characters, of which the first 10 are kept. An empty
  // list has no separator to drop and gives the empty text.
  return text.size() >= 2 ? text.substr(0, text.size() - 2) : text;
}

// The All flag wins over the items: a list marked All shows the "all" text even if it still holds
// entries.
std::string CaptionsText(TDBItemList& List) {
  if (List.All) return TDBItemList::GetAllText();
  std::string text;
  List.GetsTextList(text);
  return text;
}

}  // namespace

// The order of the page calls is what ReportPages refers to: a page inserted or moved here shifts
// the numbers after it, and that array has to be changed to match. The controls get their handlers
// at the end, when they all exist.
void TEmitentFrm::CreateParamPages() {
  int number = 0;
  // The group box of the page being built. The helpers below put their controls into it, so page
  // or none has to run before the first of them; until then it is null.
  TWinControl* box = nullptr;
  // The running number also makes the component names differ: tsEmitParams0, tsEmitParams1 and so
  // on.
  auto page = [&](const char* Caption) {
    auto* sheet = new TTabSheet(this);
    sheet->SetName("tsEmitParams" + std::to_string(number));
    sheet->SetPageControl(ParamPageControl);
    auto* group = new TGroupBox(this);
    group->SetName("gbEmitParams" + std::to_string(number));
    group->SetParent(sheet);
    group->Align = alClient;
    group->SetCaption(Caption);
    box = group;
    ++number;
  };
  auto check = [&](const char* Name, const char* Caption) {
    auto* c = Designed<TCheckBox>(this, Name, box);
    c->SetCaption(Caption);
    return c;
  };
  auto panel = [&](const char* Name, const char* Caption) {
    auto* p = Designed<TEditPanel>(this, Name, box);
    p->SetCaption(Caption);
    return p;
  };
  // The first item is preselected, so FormReport reads a valid position even if the operator does
  // not touch the group.
  auto radio = [&](const char* Name, const char* Caption, std::initializer_list<const char*> Items) {
    auto* r = Designed<TRadioGroup>(this, Name, box);
    r->SetCaption(Caption);
    for (const char* item : Items) r->Items().Add(item);
    r->SetItemIndex(0);
    return r;
  };
  // A report without options still takes up a page, which keeps the numbering in step with
  // ReportPages for reports 6, 8, 9 and 12.
  auto none = [&]() {
    page("");
    auto* label = new TLabel(this);
    label->SetParent(box);
    label->SetCaption(NoParameters);
  };

  page("");  // 0: report 1
  CheckBoxDetailCards1 = check("CheckBoxDetailCards1", "Детализация по картам");
  CheckBoxAveragePrice = check("CheckBoxAveragePrice", "Показывать среднюю цену по услуге");
  chkSepareteReport2 = check("chkSepareteReport2", "Разделять (группы) эмитентов по отчетам");
  page("Оборот по группам ТО");  // 1: report 3
  EditPanelGrPos = panel("EditPanelGrPos", "Группы ТО");
  CheckBoxDetailCards2 = check("CheckBoxDetailCards2", "Детализация по картам");
  chkDivideByPrice = check("chkDivideByPrice", "Разбивать по ценам");
  page("");  // 2: report 2
  // The position of an item matters, not its caption: FormReport chooses the module class by it,
  // so new or reordered items need a change there.
  RadioGroupSort = radio("RadioGroupSort", "Сортировка", {"По эмитенту ТО, дате", "По эмитенту ТО, услуге", "По эмитенту ТО"});
  chbShowClients = check("chbShowClients", "Показывать владельцев карт");
  chkSepareteReport3 = check("chkSepareteReport3", "Разделять (группы) эмитентов по отчетам");
  chkAmountTotals = check("chkAmountTotals", "Подводить итог по количеству");
  chShowPriceWithoutDiscont_EmPrice = check("chShowPriceWithoutDiscont_EmPrice", "Показывать стоимость без скидки");
  page("Оборот по обслуживанию по группам ТО");  // 3: report 4
  EditPanelGrpPOS = panel("EditPanelGrpPOS", "Группы ТО");
  page("");  // 4: report 0
  CheckBoxDetailCard = check("CheckBoxDetailCard", "Детализация по картам");
  CheckBoxDiffFilial = check("CheckBoxDiffFilial", "Различать филиалы");
  chbServiceSummary = check("chbServiceSummary", "Подводить общий итог по услугам");
  chkSepareteReport1 = check("chkSepareteReport1", "Разделять (группы) эмитентов по отчетам");
  chkTotalAmount = check("chkTotalAmount", "Подводить итог по количеству");
  chShowPriceWithoutDiscont_EmService = check("chShowPriceWithoutDiscont_EmService", "Показывать стоимость без скидки");
  page("");  // 5
  chbShowDeltaSum = check("chbShowDeltaSum", "Без учета скидки на ТО ");
  chbTotalByService = check("chbTotalByService", "Подводить общий итог по услугам");
  none();  // 6
  page("");  // 7
  // The position is passed on as CalcKind unchanged: 0, 1 or 2 in the order given here.
  RadioGroupCalc = radio("RadioGroupCalc", "  Расчет  ", {"Все", "Прямой", "Пересчет"});
  chbTotalsOnly = check("chbTotalsOnly", "Только итоги");
  chkOnTerminalPrice = check("chkOnTerminalPrice", "По ценам терминала");
  panSelClient = panel("panSelClient", "Клиенты");
  edpaSrvList = panel("edpaSrvList", "Услуги");
  none();  // 8
  none();  // 9
  page("");  // 10
  chkDetailCard = check("chkDetailCard", "Детализация по картам");
  edpPOS = panel("edpPOS", "ТО");
  page("");  // 11
  edpClientGroupFull = panel("edpClientGroupFull", "Группы клиентов");
  chkDeletePOS = check("chkDeletePOS", "Исключать ТО");
  edpDeletionTO = panel("edpDeletionTO", "");
  edpDeletionTO->SetHint("Транзакции перечисленных ТО не будут учтены при выбоке");
  // Matches the unticked chkDeletePOS; from then on chkDeletePOSClick switches the panel with the
  // box.
  edpDeletionTO->SetEnabled(false);
  none();  // 12

  pnlOnlineFilter = Designed<TPanel>(this, "pnlOnlineFilter", pnlRepParams);
  pnlOnlineFilter->Align = alBottom;
  pnlOnlineFilter->SetVisible(false);
  rgOnlineTrnType = Designed<TRadioGroup>(this, "rgOnlineTrnType", pnlOnlineFilter);
  rgOnlineTrnType->SetCaption("Выводить online-транзакции");
  rgOnlineTrnType->Columns = 2;
  for (const char* item : {"Все (online и offline)", "Подтвержденные (online и offline)",
                           "Неподтвержденные (только online)"})
    rgOnlineTrnType->Items().Add(item);
  // FormReport passes this position to each module it creates, also while the panel is hidden.
  // Until the operator chooses otherwise that is 0, the first item.
  rgOnlineTrnType->SetItemIndex(0);
  WireParamPages();
}

// Where a picker returns false, the handlers leave the panel's text and its CanDelete as they
// were.
void TEmitentFrm::WireParamPages() {
  for (TCheckBox* box : {CheckBoxDetailCard, CheckBoxDetailCards1, CheckBoxDetailCards2})
    box->OnClick = [this](TObject* Sender) { CheckBoxDetailCardsClick(Sender); };
  chkDeletePOS->OnClick = [this](TObject* Sender) { chkDeletePOSClick(Sender); };

  // These two panels have no item list behind them. The edit's text goes into the picker and comes
  // back from it, and FormReport hands the same text over as POSGroupList.
  for (TEditPanel* groups : {EditPanelGrPos, EditPanelGrpPOS}) {
    groups->OnClick = [this, groups](TObject*) {
      std::string text = groups->Edit->Text();
      if (PickerLib::GetTOList1(Session, Shema, 2, text)) groups->Edit->SetText(text);
    };
  }
  panSelClient->OnClick = [this](TObject*) {
    if (!PickerLib::GetClientList(Session, Shema, *FClients)) return;
    // With all clients chosen there is no selection to remove, so deletion is offered just for a
    // picked list.
    panSelClient->CanDelete = !FClients->All;
    panSelClient->Edit->SetText(CaptionsText(*FClients));
  };
  panSelClient->OnDeleteClick = [this](TObject*, bool& Handled) {
    FClients->Clear();
    FClients->All = true;
    panSelClient->Edit->SetText(TDBItemList::GetAllText());
    Handled = true;
  };
  edpaSrvList->OnClick = [this](TObject*) {
    if (!PickerLib::GetServiceList1(Session, Shema, *FServices)) return;
    edpaSrvList->CanDelete = !FServices->All;
    edpaSrvList->Edit->SetText(CaptionsText(*FServices));
  };
  edpaSrvList->OnDeleteClick = [this](TObject*, bool& Handled) {
    FServices->Clear();
    FServices->All = true;
    edpaSrvList->Edit->SetText(TDBItemList::GetAllText());
    Handled = true;
  };
  // One loop wires both outlet panels. The address of the list member is captured, not the list
  // itself, so each click works with the list the window holds at that moment. The last element
  // says whether deleting also sets All.
  for (auto [outlets, list, resetAll] : {std::tuple{edpPOS, &FPOS, true}, std::tuple{edpDeletionTO, &FDeletionPOS, false}}) {
    outlets->OnClick = [this, outlets, list](TObject*) {
      if (!PickerLib::GetTOList(Session, Shema, 0, **list)) return;
      outlets->CanDelete = !(*list)->All;
      outlets->Edit->SetText((*list)->All ? TDBItemList::GetAllText() : OutletText(**list));
    };
    outlets->OnDeleteClick = [this, outlets, list, resetAll = resetAll](TObject*, bool& Handled) {
      (*list)->Clear();
      // For FPOS an empty list without All would give report 10 no outlets at all. For
      // FDeletionPOS no flag is needed, since FillReportSelections writes no row for an empty
      // list.
      if (resetAll) (*list)->All = true;
      outlets->Edit->SetText(TDBItemList::GetAllText());
      Handled = true;
    };
  }
  edpClientGroupFull->OnClick = [this](TObject*) {
    if (!PickerLib::GetClientGroupFull(Session, Shema, *FClientGroups)) return;
    edpClientGroupFull->Edit->SetText(CaptionsText(*FClientGroups));
  };
  // All is not set here; FillReportSelections recognises this state by the "all" text in the
  // panel, so the text must stay exactly what GetAllText returns.
  edpClientGroupFull->OnDeleteClick = [this](TObject*, bool& Handled) {
    FClientGroups->Clear();
    edpClientGroupFull->Edit->SetText(TDBItemList::GetAllText());
    Handled = true;
  };
}

// Brings the two panels in line with lists that were changed elsewhere than in their own click
// handlers. CanDelete is not adjusted here.
void TEmitentFrm::ShowListTexts() {
  panSelClient->Edit->SetText(CaptionsText(*FClients));
  edpaSrvList->Edit->SetText(CaptionsText(*FServices));
}

// The boxes of reports 1 and 3 follow any of the three; that of report 0 keeps its own.
void TEmitentFrm::CheckBoxDetailCardsClick(TObject* Sender) {
  // Gives null for a missing sender or one that is not a check box, and the flag then stays as it
  // is.
  auto* box = dynamic_cast<TCheckBox*>(Sender);
  if (!box) return;
  FDetailCards = box->Checked();
  // Just a box that differs is set. Where SetChecked raises OnClick, as in the VCL, this test
  // stops the two boxes from calling each other without end. Ticking the box of report 0 ticks
  // both; ticking one of them leaves report 0's alone.
  for (TCheckBox* other : {CheckBoxDetailCards1, CheckBoxDetailCards2})
    if (other != box && other->Checked() != FDetailCards) other->SetChecked(FDetailCards);
}

void TEmitentFrm::chkDeletePOSClick(TObject*) { edpDeletionTO->SetEnabled(chkDeletePOS->Checked()); }

void TEmitentFrm::SetParamPage(int Index) {
  // An index outside the table leaves both the page and the period as they are.
  if (Index < 0 || Index >= EmitentReportCount) return;
  SetPeriodVisible(Index != NoPeriodReport);
  // The pages built by CreateParamPages start at tab 1, hence the added one: report 0 has page 4
  // and opens tab 5, report 12 opens tab 13.
  ParamPageControl->SetActivePageIndex(ReportPages[size_t(Index)] + 1);
}

void TEmitentFrm::RepItemBoxClick(TObject*) {
  // The row of the box is compared with a report index directly, so the box has to list the
  // reports in table order. With no row selected (-1) the online mode alone decides.
  pnlOnlineFilter->SetVisible(RepItemBox->ItemIndex() != NoPeriodReport && IsOnlineMode());
}
