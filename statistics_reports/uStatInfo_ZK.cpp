/*
 * Runs the window in which reports are ticked, given their parameters and created.
 * CreateParamPages makes one page of controls per report and wires the pickers, whose selections
 * live in the form's item lists and question choices. FormReport then turns one ticked report into
 * a module: it writes the selections to temporary tables under a key, copies the control values
 * into the module and calls its Prepare. The zero-based report index ties together the report
 * table, the pages and the switch in FormReport, so all of them have to change together.
 */
#include "uStatInfo_ZK.h"

#include <array>

#include "EXLBaseStatInfoReport.h"
#include "EXLStatPlainReports.h"
#include "EXLDebtorReports.h"
#include "EXLTranzitRep.h"
#include "EXLCardTrnDayRep.h"
#include "StatisticsPickers.h"
#include "uEXLTurnoverByCategory.h"
#include "EXLQuestionnaireReports.h"
#include "uEXLCardWithoutTrn.h"
#include "IssuerPickers.h"
#include "LangPack.h"
#include "Pickers.h"
#include "SysUtils.h"
#include "uComFunctions.h"

namespace {

// Reports whose period panel is hidden.
constexpr int NoPeriodReports[] = {1, 3, 4, 6, 7, 8, 10, 15, 16, 17, 18, 19, 21, 23, 27, 28};
// Shown on the page of report 1 alone: the other indexes either have their own controls or are
// excluded by number in the default branch of CreateParamPages.
const char* const NoParameters = "Параметры для данного отчета не предусмотрены";

// Gives back the plain pointer so that the caller can set the options of the concrete class, which
// the interface type does not offer. The pointer may be used only while Interface still holds the
// module.
template <class T>
T* NewModule(TStatInfo_ZK* Form, IEXLReportDMPtr& Interface) {
  T* module = TEXLBaseMGComReportDM::CreateEx<T>(Form, Form->Session, Form->Shema, Form->CurrentDataSet());
  Interface = module->GetInterface();  // from here the interface owns the module
  return module;
}

// The text for a client panel: the "all" text for no restriction, the third key for a single
// client, and the first keys joined by commas for several, such as "15,27". The click handler
// compares the result with the "all" text to decide whether there is something to delete.
std::string ClientsText(const TDBItemList& List) {
  if (List.All || List.Items().empty()) return TDBItemList::GetAllText();
  if (List.Items().size() == 1) return List.Items().front()->Keys[2].AsString();
  std::string ids;
  for (const auto& item : List.Items()) ids += (ids.empty() ? "" : ",") + item->Keys[0].AsString();
  return ids;
}

}  // namespace

TStatInfo_ZK::TStatInfo_ZK(const char* AMode, IServiceHost* AHost, const char* AServiceGUID, const char* AIconName)
    : TZK_DecorBaseForm(AMode, AHost, AServiceGUID, AIconName) {
  SetName("StatInfo_ZK");
  ospCheckOnline = Designed<TOraStoredProc>(this, "ospCheckOnline");
  ospCheckOnline->SetStoredProcName("OWNER.PARAM_PACK.CHECK_ONLINE");
  // The lists have to exist before CreateParamPages, because the handlers of the client panels
  // capture the plain pointers taken from them there.
  for (auto* list : {&FTrnDayClients, &FCorrectCards, &FCorrectClients, &FCorrectOutlets, &FOnlineCards,
                     &FOnlineClients, &FSuspiciousClients, &FClientGroups, &FIssuers, &FCategoryOutlets})
    *list = std::make_unique<TDBItemList>();
  // Groups start as "all", which LoadClientGroupsToTempTable answers by writing out every group.
  FClientGroups->All = true;
  oquGroup = Designed<TOraQuery>(this, "oquGroup");
  // ID and SID stand for the first and second key of a picked group, so both sources fill the
  // temporary table in the same way.
  oquGroup->SetSQLText("SELECT G.ID, G.WHO AS SID\nFROM   &shema.V_GROUP G");
  CreateParamPages();
  RepItemBox->OnClick = [this](TObject* Sender) { RepItemBoxClick(Sender); };
}

TStatInfo_ZK::~TStatInfo_ZK() = default;

// Creates the controls of every page first and attaches the handlers after the loop, since a
// handler may use several controls and all of them exist by then.
void TStatInfo_ZK::CreateParamPages() {
  TWinControl* box = nullptr;
  for (int i = 0; i < StatReportCount; ++i) {
    auto* sheet = new TTabSheet(this);
    sheet->SetName("tsStat" + std::to_string(i));
    sheet->SetPageControl(ParamPageControl);
    // The caption counts from 1 while the index counts from 0, so the page of index 27 is headed
    // "28".
    sheet->SetCaption(std::to_string(i + 1));
    auto* group = new TGroupBox(this);
    group->SetName("gbStat" + std::to_string(i));
    group->SetParent(sheet);
    group->Align = alClient;
    group->SetCaption(StatReportTable.Reports[i].Name);
    box = group;
    auto check = [&](const char* Name, const char* Caption) {
      auto* c = Designed<TCheckBox>(this, Name, box);
      c->SetCaption(Caption);
      return c;
    };
    auto radio = [&](const char* Name, const char* Caption, std::initializer_list<const char*> Items, int Index) {
      auto* r = Designed<TRadioGroup>(this, Name, box);
      r->SetCaption(Caption);
      for (const char* item : Items) r->Items().Add(item);
      r->SetItemIndex(Index);
      return r;
    };
    // A panel starts disabled with the "all" text, as it usually waits for a radio button or check
    // box. Pages without such a switch enable it themselves right after this call.
    auto panel = [&](const char* Name, const char* Caption) {
      auto* p = Designed<TEditPanel>(this, Name, box);
      p->SetCaption(Caption);
      p->Edit->SetText(TDBItemList::GetAllText());
      p->EmptyText = TDBItemList::GetAllText();
      p->SetEnabled(false);
      return p;
    };
    // The labels are the same indexes that FormReport switches on. A control made under one label
    // is read under the same label there.
    switch (i) {
      case 0: chbFormatSelect = check("chbFormatSelect", "Выделить форматирование карт"); break;
      case 5:
        rgCardTrnDayClientFilter = radio("rgCardTrnDayClientFilter", "Выбрать", {"Все", "Клиенты"}, 0);
        edpanCardTrnDayClient = panel("edpanCardTrnDayClient", "Клиенты");
        {
          auto* label = new TLabel(this);
          label->SetParent(box);
          label->SetCaption("Число обслуживаний за сутки по карте превышает");
          EditNumTrn = Designed<TSpinEdit>(this, "EditNumTrn", box);
          EditNumTrn->MinValue = 0;
          EditNumTrn->MaxValue = 1500;
          EditNumTrn->SetValue(2);
        }
        chbAllTrn = check("chbAllTrn", "В сумме по всем ТО");
        CheckBoxReturn = check("CheckBoxReturn", "Учитывать возврат");
        CheckBoxClient = check("CheckBoxClient", "Показывать владельца карты");
        CheckBoxResOnly = check("CheckBoxResOnly", "Только итоговые значения");
        break;
      case 12:
        ScrollDateTime2 = Designed<TScrollDateTime>(this, "ScrollDateTime2", box);
        ScrollDateTime2->SetFormat("dd.MM.yyyy HH:mm:ss");
        CheckBoxINN = check("CheckBoxINN", "Показывать ИНН");
        break;
      case 13:
        // The position of the chosen item is passed on as the module's Mark, so the order of these
        // captions is part of the meaning.
        rgMark = radio("rgMark", "  Учитывать:  ", {"Пополнения", "Списания", "Пополнения и списания"}, 2);
        break;
      case 15: {
        auto* label = new TLabel(this);
        label->SetParent(box);
        label->SetCaption("На дату");
        dtsOnDate = Designed<TDateTimePicker>(this, "dtsOnDate", box);
        break;
      }
      case 2:
        CheckBoxTotalEmit = check("CheckBoxTotalEmit", "Подводить итог по эмитенту ТО");
        chkShowAlienClient = check("chkShowAlienClient", "Отображать обслуживания чужих клиентов на своих ТО");
        chkShowFilial = check("chkShowFilial", "Разбивать по филиалам");
        RadioGroupEmit = radio("RadioGroupEmit", "Эмитенты", {"Все", "Выбрать"}, 0);
        edpEmit = panel("edpEmit", "Эмитенты");
        chkShowOnlyItog = check("chkShowOnlyItog", "Показывать только итоги по эмитентам");
        chkDetailServices = check("chkDetailServices", "Детализация по услугам");
        chkDetailServices->SetChecked(true);
        break;
      case 3:
        // FormReport picks the module class by this position: 0 makes the report by card, 1 the
        // one by client.
        RadioGroupDebtor = radio("RadioGroupDebtor", "Тип отчета", {"По картам", "По клиентам"}, 0);
        chbDebtorsShowManager = check("chbDebtorsShowManager", "Отображать менеджера клиента");
        chbDebtorsGroupByClient = check("chbDebtorsGroupByClient", "Группировать по клиенту");
        chbDebtorsGroupByClient->SetChecked(true);
        break;
      case 18: {
        chkGroupCln = check("chkGroupCln", "Разбивать по группам");
        edpClientGroupFull = panel("edpClientGroupFull", "Группы клиентов");
        auto edit = [&](const char* Name, const char* Caption, const char* Text) {
          auto* label = new TLabel(this);
          label->SetParent(box);
          label->SetCaption(Caption);
          auto* e = Designed<TEdit>(this, Name, box);
          e->SetText(Text);
          return e;
        };
        // The bounds are typed as positive amounts; FormReport negates them before they reach the
        // module.
        nedBeginRange = edit("nedBeginRange", "от", "0");
        nedEndRange = edit("nedEndRange", "до", "99999999");
        chkBalancesFP = check("chkBalancesFP", "Учитывать остатки по ФЦ");
        chbDebitors2SortByClientName = check("chbDebitors2SortByClientName", "Сортировать клиентов по названию");
        chbDebitors2NoGroupByClients = check("chbDebitors2NoGroupByClients", "Без группировки по клиентам");
        chbDebitors2ShowCardStatus = check("chbDebitors2ShowCardStatus", "Отображать комментарий");
        // Stays disabled until grouping by clients is switched off; the click handler of that box,
        // set further down, controls it.
        chbDebitors2ShowCardStatus->SetEnabled(false);
        chbDebitors2NoShowNotWorkingClients =
            check("chbDebitors2NoShowNotWorkingClients", "Не отображать клиентов не в работе");
        chbDebitors2SeparateNotWorkClients =
            check("chbDebitors2SeparateNotWorkClients", "Выводить отдельно клиентов не в работе");
        chbDebitors2ShowBlockedDate = check("chbDebitors2ShowBlockedDate", "Отображать дату блокировки");
        chbDebitors2ShowManagerOfClients = check("chbDebitors2ShowManagerOfClients", "Отображать менеджера клиента");
        chbDebitors2ShowTotalByReport = check("chbDebitors2ShowTotalByReport", "Выводить общий итог по отчету");
        break;
      }
      case 10:
        edtpnlFormQuestion = panel("edtpnlFormQuestion", "[Номер вопроса, Номер анкеты]");
        edtpnlFormQuestion->SetEnabled(true);
        chkShowExcelChart = check("chkShowExcelChart", "Отобразить графическую диаграмму");
        chkShowExcelChart->SetChecked(true);
        break;
      case 17:
        edpAnswerQuestion = panel("edpAnswerQuestion", "[Номер вопроса, Номер анкеты]");
        edpAnswerQuestion->SetEnabled(true);
        // The item position goes to the module as its SortOrder, so a new item belongs at the end.
        rgOrder = radio("rgOrder", "Сортировать по", {"номеру клиента", "названию клиента", "ответу"}, 0);
        break;
      case 20: {
        edpClnNotRepQuestion = panel("edpClnNotRepQuestion", "[Номер вопроса, Номер анкеты]");
        edpClnNotRepQuestion->SetEnabled(true);
        auto* label = new TLabel(this);
        label->SetParent(box);
        label->SetCaption("Фильтр по ответу");
        edClnNotRepAnswer = Designed<TEdit>(this, "edClnNotRepAnswer", box);
        break;
      }
      case 27: {
        auto label = [&](const char* Caption) {
          auto* l = new TLabel(this);
          l->SetParent(box);
          l->SetCaption(Caption);
        };
        label("На дату");
        dtsDateOf = Designed<TDateTimePicker>(this, "dtsDateOf", box);
        chkUseDateBegin = check("chkUseDateBegin", "Ограничить дату обслуживания для просроченных карт");
        chkUseDateBegin->SetChecked(true);
        label("Последнее обслуживание не раньше ");
        dtpDateBegin = Designed<TDateTimePicker>(this, "dtpDateBegin", box);
        label("Длина");
        sedPeriodLength = Designed<TSpinEdit>(this, "sedPeriodLength", box);
        sedPeriodLength->MinValue = 1;
        sedPeriodLength->MaxValue = 1000;
        sedPeriodLength->SetValue(6);
        label("Ед.измерения");
        cbxPeriodMeasurement = Designed<TComboBox>(this, "cbxPeriodMeasurement", box);
        // The order day, month, year is relied on twice: by the switch in RecalcDateBegin and by
        // the Units array in FormReport. Month is preselected and is also the fallback in both
        // places.
        for (const char* unit : {"День", "Месяц", "Год"}) cbxPeriodMeasurement->AddItem(unit);
        cbxPeriodMeasurement->SetItemIndex(1);
        break;
      }
      case 22:
        edpnlTurnOverByCategoryPOSList = panel("edpnlTurnOverByCategoryPOSList", "ТО:");
        edpnlTurnOverByCategoryPOSList->SetEnabled(true);
        break;
      case 4: CheckBoxGroup = check("CheckBoxGroup", "Показывать группу клиента"); break;
      case 7: {
        auto* label = new TLabel(this);
        label->SetParent(box);
        label->SetCaption("Не обслуживавшиеся с даты");
        dtsDateNotService = Designed<TDateTimePicker>(this, "dtsDateNotService", box);
        dtsDateNotService->Format = "dd.MM.yyyy HH:mm:ss";
        auto* label2 = new TLabel(this);
        label2->SetParent(box);
        label2->SetCaption("Учитывать карты, выданные до");
        dtpDistributedDate = Designed<TDateTimePicker>(this, "dtpDistributedDate", box);
        CheckBoxGroupClient = check("CheckBoxGroupClient", "Показывать группу клиента");
        break;
      }
      case 8: CheckBoxDetailEmit = check("CheckBoxDetailEmit", "Детализация по эмитентам"); break;
      case 9: chkWithAccountCorrect = check("chkWithAccountCorrect", "Учитывать изменения счета по корректировке"); break;
      case 24:
        cbBeginCardPeriod = check("cbBeginCardPeriod", " Период даты начала действия договора ");
        scrdtBeginCardPeriod = Designed<TScrollDateTime>(this, "scrdtBeginCardPeriod", box);
        scrdtBeginCardPeriod->SetFormat("dd.MM.yyyy");
        scrdtBeginCardPeriod->SetEnabled(false);
        break;
      case 28:
        rgOnlCardHist = radio("rgOnlCardHist", "Выбрать", {"Все", "Карты", "Клиенты"}, 0);
        edtOnlCards = panel("edtOnlCards", "Карты");
        edtOnlClients = panel("edtOnlClients", "Клиенты");
        break;
      case 30: {
        edpanClients = panel("edpanClients", "Клиенты");
        edpanClients->SetEnabled(true);
        // The positions matter to the click handler below as well: 0 needs only the hours for one
        // outlet, 1 only those for different outlets, and 2 needs both.
        rgQueryType = radio("rgQueryType", "Тип отчета",
                            {"Покупки на одной ТО", "Покупки на разных ТО", "Покупки на всех ТО"}, 2);
        auto spin = [&](const char* Name, const char* Caption, int Value) {
          auto* label = new TLabel(this);
          label->SetParent(box);
          label->SetCaption(Caption);
          auto* s = Designed<TSpinEdit>(this, Name, box);
          s->MinValue = 1;
          s->MaxValue = 1000;
          s->SetValue(Value);
          return s;
        };
        seSamePos = spin("seSamePos", "На одной ТО у транзакций разница по времени менее (ч):", 1);
        seDifPos = spin("seDifPos", "На разных ТО у транзакций разница по времени менее (ч):", 4);
        break;
      }
      case 25:
        rgCardOrClient = radio("rgCardOrClient", "Выбрать", {"Все", "Карты", "Клиенты"}, 0);
        edpCardList = panel("edpCardList", "Карты");
        edpClienList = panel("edpClienList", "Клиенты");
        edpPOS = panel("edpPOS", "ТО:");
        edpPOS->SetEnabled(true);
        break;
      default:
        // These pages stay empty apart from their group box; some of these reports still use the
        // period panel.
        if (i == 6 || i == 19 || i == 11 || i == 14 || i == 16 || i == 21 || i == 23 || i == 26 || i == 29) break;
        auto* label = new TLabel(this);
        label->SetParent(box);
        label->SetCaption(NoParameters);
        break;
    }
  }

  // Report 5: "Все" forgets the picked clients.
  rgCardTrnDayClientFilter->OnClick = [this](TObject*) {
    const bool clients = rgCardTrnDayClientFilter->ItemIndex() == 1;
    if (!clients) {
      FTrnDayClients->Clear();
      edpanCardTrnDayClient->Edit->SetText(TDBItemList::GetAllText());
    }
    edpanCardTrnDayClient->SetEnabled(clients);
  };
  // Gives a panel its picker and its delete button, both working on one list. A cancelled picker
  // leaves list and text untouched. The list is captured as a plain pointer, so the handlers are
  // valid only until FormDestroy releases the lists.
  auto clientPanel = [this](TEditPanel* Panel, TDBItemList* List) {
    Panel->OnClick = [this, Panel, List](TObject*) {
      if (!PickerLib::GetClientList(Session, Shema, *List)) return;
      Panel->Edit->SetText(ClientsText(*List));
      // Deleting is offered only when the text shows a real restriction.
      Panel->CanDelete = Panel->Edit->Text() != TDBItemList::GetAllText();
    };
    Panel->OnDeleteClick = [Panel, List](TObject*, bool& Handled) {
      List->Clear();
      Panel->CanDelete = false;
      Panel->Edit->SetText(TDBItemList::GetAllText());
      Handled = true;
    };
  };
  clientPanel(edpanCardTrnDayClient, FTrnDayClients.get());
  clientPanel(edpClienList, FCorrectClients.get());
  clientPanel(edtOnlClients, FOnlineClients.get());
  clientPanel(edpanClients, FSuspiciousClients.get());
  // The picker receives the present text along with the list. Choosing all cards is stored as an
  // empty list, because report 28 writes whatever items it finds and needs none for "no
  // restriction".
  edtOnlCards->OnClick = [this](TObject*) {
    if (!PickerLib::GetAllCardsList(Session, Shema, 1, edtOnlCards->Edit->Text(), *FOnlineCards)) return;
    std::string text;
    if (FOnlineCards->All) FOnlineCards->Clear();
    for (const auto& item : FOnlineCards->Items()) text += (text.empty() ? "" : ",") + item->Keys[1].AsString();
    edtOnlCards->Edit->SetText(text.empty() ? TDBItemList::GetAllText() : text);
    edtOnlCards->CanDelete = !text.empty();
  };
  rgOnlCardHist->OnClick = [this](TObject*) {
    const int item = rgOnlCardHist->ItemIndex();
    // Each list is emptied as soon as its own button is not the selected one, so at most one of
    // the two can hold items. FormReport depends on this for report 28, where it loads both lists
    // without looking at the radio group.
    if (item != 1) {
      FOnlineCards->Clear();
      edtOnlCards->Edit->SetText(TDBItemList::GetAllText());
    }
    if (item != 2) {
      FOnlineClients->Clear();
      edtOnlClients->Edit->SetText(TDBItemList::GetAllText());
    }
    edtOnlCards->SetEnabled(item == 1);
    edtOnlClients->SetEnabled(item == 2);
  };
  rgQueryType->OnClick = [this](TObject*) {
    const int item = rgQueryType->ItemIndex();
    seSamePos->SetEnabled(item == 0 || item == 2);
    seDifPos->SetEnabled(item == 1 || item == 2);
  };
  edpnlTurnOverByCategoryPOSList->OnClick = [this](TObject*) {
    if (!PickerLib::GetMyTOList(Session, Shema, *FCategoryOutlets)) return;
    std::string text;
    // Each outlet is added as "[x], ", and the last two characters are cut off at the end: "[101],
    // [205], " becomes "[101], [205]". The cut is made only for a non-empty text, since all is
    // true otherwise.
    for (const auto& item : FCategoryOutlets->Items()) text += "[" + item->Keys[2].AsString() + "], ";
    const bool all = FCategoryOutlets->All || text.empty();
    edpnlTurnOverByCategoryPOSList->Edit->SetText(all ? TDBItemList::GetAllText() : text.substr(0, text.size() - 2));
    edpnlTurnOverByCategoryPOSList->CanDelete = !all;
  };
  edpnlTurnOverByCategoryPOSList->OnDeleteClick = [this](TObject*, bool& Handled) {
    FCategoryOutlets->Clear();
    edpnlTurnOverByCategoryPOSList->CanDelete = false;
    edpnlTurnOverByCategoryPOSList->Edit->SetText(TDBItemList::GetAllText());
    Handled = true;
  };
  // The question panels: the question dialog on the panel's own choice.
  auto questionPanel = [this](TEditPanel* Panel, TQuestionChoice* Choice) {
    Panel->EmptyText.clear();
    Panel->Edit->SetText("");
    Panel->OnClick = [this, Panel, Choice](TObject*) {
      std::string text;
      if (!SelectQuestion(this, Session, Shema, TranslateAplText(rstrStatSelectQuestion), *Choice, text)) return;
      Panel->Edit->SetText(text);
      Panel->CanDelete = true;
    };
    Panel->OnDeleteClick = [Panel, Choice](TObject*, bool& Handled) {
      Choice->Reset();
      Panel->Edit->SetText("");
      Panel->CanDelete = false;
      Handled = true;
    };
  };
  questionPanel(edtpnlFormQuestion, &FormQuestionChoice);
  questionPanel(edpAnswerQuestion, &AnswerQuestionChoice);
  questionPanel(edpClnNotRepQuestion, &NoReportQuestionChoice);
  // The proposed begin depends on the date, the length and the unit, so a change of any of them
  // computes it anew and replaces what was typed in the begin field.
  dtsDateOf->OnChange = [this](TObject*) { RecalcDateBegin(); };
  sedPeriodLength->OnChange = [this](TObject*) { RecalcDateBegin(); };
  cbxPeriodMeasurement->OnChange = [this](TObject*) { RecalcDateBegin(); };
  chkUseDateBegin->OnClick = [this](TObject*) { dtpDateBegin->SetEnabled(chkUseDateBegin->Checked()); };
  RadioGroupEmit->OnClick = [this](TObject*) {
    const bool pick = RadioGroupEmit->ItemIndex() == 1;
    if (!pick) {
      FIssuers->Clear();
      edpEmit->Edit->SetText(TDBItemList::GetAllText());
    }
    edpEmit->SetEnabled(pick);
  };
  // As with the card panels, "all" is kept as an empty list. Report 2 then finds no items to
  // insert and leaves its key without rows.
  edpEmit->OnClick = [this](TObject*) {
    if (!PickerLib::GetEmitList(Session, Shema, *FIssuers, 0)) return;
    if (FIssuers->All) FIssuers->Clear();
    std::string ids;
    for (const auto& item : FIssuers->Items()) ids += (ids.empty() ? "" : ",") + item->Keys[0].AsString();
    edpEmit->Edit->SetText(ids.empty() ? TDBItemList::GetAllText() : ids);
    edpEmit->CanDelete = !ids.empty();
  };
  edpEmit->OnDeleteClick = [this](TObject*, bool& Handled) {
    FIssuers->Clear();
    FIssuers->All = true;
    edpEmit->Edit->SetText(TDBItemList::GetAllText());
    edpEmit->CanDelete = false;
    Handled = true;
  };
  // Showing only totals makes no sense without the issuer total, so that box is ticked and locked.
  // Detail by service belongs to the totals report and is open only with it.
  chkShowOnlyItog->OnClick = [this](TObject*) {
    const bool totals = chkShowOnlyItog->Checked();
    if (totals) CheckBoxTotalEmit->SetChecked(true);
    CheckBoxTotalEmit->SetEnabled(!totals);
    chkDetailServices->SetEnabled(totals);
  };
  chkGroupCln->OnClick = [this](TObject*) { edpClientGroupFull->SetEnabled(chkGroupCln->Checked()); };
  edpClientGroupFull->OnClick = [this](TObject*) {
    if (!PickerLib::GetClientGroupFull(Session, Shema, *FClientGroups)) return;
    std::string ids;
    for (const auto& item : FClientGroups->Items()) ids += (ids.empty() ? "" : ",") + item->Keys[0].AsString();
    // An empty selection is shown as "all", in line with LoadClientGroupsToTempTable, which treats
    // both alike.
    const bool all = FClientGroups->All || ids.empty();
    edpClientGroupFull->Edit->SetText(all ? TDBItemList::GetAllText() : ids);
    edpClientGroupFull->CanDelete = !all;
  };
  edpClientGroupFull->OnDeleteClick = [this](TObject*, bool& Handled) {
    FClientGroups->Clear();
    FClientGroups->All = true;
    edpClientGroupFull->Edit->SetText(TDBItemList::GetAllText());
    edpClientGroupFull->CanDelete = false;
    Handled = true;
  };
  // The two options on clients not in work exclude each other.
  auto exclusive = [](TCheckBox* One, TCheckBox* Other) {
    // Ticking one box clears and locks its partner, and unticking it unlocks the partner. Both
    // directions are registered below, because either box may be ticked first.
    One->OnClick = [One, Other](TObject*) {
      if (One->Checked()) Other->SetChecked(false);
      Other->SetEnabled(!One->Checked());
    };
  };
  exclusive(chbDebitors2NoShowNotWorkingClients, chbDebitors2SeparateNotWorkClients);
  exclusive(chbDebitors2SeparateNotWorkClients, chbDebitors2NoShowNotWorkingClients);
  chbDebitors2NoGroupByClients->OnClick = [this](TObject*) {
    chbDebitors2ShowCardStatus->SetEnabled(chbDebitors2NoGroupByClients->Checked());
  };
  cbBeginCardPeriod->OnClick = [this](TObject*) { scrdtBeginCardPeriod->SetEnabled(cbBeginCardPeriod->Checked()); };
  // An empty text after the picker means all cards, and the list is cleared to match it.
  edpCardList->OnClick = [this](TObject*) {
    if (!PickerLib::GetAllCardsList(Session, Shema, 1, edpCardList->Edit->Text(), *FCorrectCards)) return;
    std::string text;
    if (FCorrectCards->All) FCorrectCards->Clear();
    for (const auto& item : FCorrectCards->Items()) text += (text.empty() ? "" : ",") + item->Keys[1].AsString();
    edpCardList->Edit->SetText(text.empty() ? TDBItemList::GetAllText() : text);
  };
  edpPOS->OnClick = [this](TObject*) {
    if (!PickerLib::GetTOList(Session, Shema, 0, *FCorrectOutlets)) return;
    std::string text;
    // Each outlet shows three keys in brackets and is followed by two characters that are trimmed
    // below. FormReport goes by the list's All flag here and not by this text.
    for (const auto& item : FCorrectOutlets->Items())
      text += "[" + item->Keys[0].AsString() + ", " + item->Keys[1].AsString() + ", " + item->Keys[2].AsString() + "], ";
    edpPOS->Edit->SetText(FCorrectOutlets->All || text.empty() ? TDBItemList::GetAllText()
                                                               : text.substr(0, text.size() - 2));
  };
  // Leaving a button drops the selection made under it, so returning to it starts from "all"
  // again.
  rgCardOrClient->OnClick = [this](TObject*) {
    const int item = rgCardOrClient->ItemIndex();
    if (item != 1) {
      FCorrectCards->Clear();
      edpCardList->Edit->SetText(TDBItemList::GetAllText());
    }
    if (item != 2) {
      FCorrectClients->Clear();
      edpClienList->Edit->SetText(TDBItemList::GetAllText());
    }
    edpCardList->SetEnabled(item == 1);
    edpClienList->SetEnabled(item == 2);
  };
}

// Fills the report list and hides the first tab, so the second page is made the active one.
void TStatInfo_ZK::FormCreate(TObject* Sender) {
  TZK_DecorBaseForm::FormCreate(Sender);
  FillReportList(StatReportTable.Reports, StatReportCount, true);
  SetReportFormats("Excel");
  TabSheet1->SetCaption("Карты клиентов");
  TabSheet1->TabVisible = false;
  MainPageControl->SetActivePageIndex(1);
  dtsOnDate->SetDateTime(Now());
  dtsDateOf->SetDateTime(Date());
  // Called after the date is set, so that the begin field and DateBeginLimit hold usable values
  // even if the user never touches these controls.
  RecalcDateBegin();
}

// Sets the starting values that depend on the current period and time. The check boxes may have
// been changed by then, so the enabled state of their dependent controls is read from them again.
void TStatInfo_ZK::FormShow(TObject* Sender) {
  TZK_DecorBaseForm::FormShow(Sender);
  ScrollDateTime2->SetPeriod(GetBeginDate(), GetEndDate());
  // Six months back from now; the issue date below takes over the same moment as its start value.
  dtsDateNotService->SetDateTime(IncMonth(Now(), -6));
  dtpDistributedDate->SetDateTime(dtsDateNotService->DateTime());
  scrdtBeginCardPeriod->SetEnabled(cbBeginCardPeriod->Checked());
  chkDetailServices->SetEnabled(chkShowOnlyItog->Checked());
  // Only the question of report 10 is forgotten here, together with its text; the choices for
  // reports 17 and 20 are left alone.
  FormQuestionChoice.Reset();
  edtpnlFormQuestion->Edit->SetText("");
  // Report 28 only where online processing runs.
  const bool online = IsOnlineMode();
  // The report is found by its GUID, since a position in the box is not the report index;
  // RepItemBoxClick has to translate it too. The tick is removed along with the enabling, so a
  // disabled report is not left selected.
  for (int i = 0; i < RepItemBox->Items().Count(); ++i) {
    TReportObject* report = GetReportObject(i);
    if (!report || !SameText(report->ReportGUID(), StatOnlineHistoryGUID)) continue;
    RepItemBox->SetItemEnabled(i, online);
    if (!online) RepItemBox->SetChecked(i, false);
  }
}

// Releases the item lists after the inherited clean-up. The panel handlers still hold plain
// pointers to some of them, so no picker may be opened after this point.
void TStatInfo_ZK::FormDestroy(TObject* Sender) {
  TZK_DecorBaseForm::FormDestroy(Sender);
  for (auto* list : {&FTrnDayClients, &FCorrectCards, &FCorrectClients, &FCorrectOutlets, &FOnlineCards,
                     &FOnlineClients, &FSuspiciousClients, &FClientGroups, &FIssuers, &FCategoryOutlets})
    list->reset();
}

// Asks the database on each call and keeps nothing. Only a RESULT of exactly 1 counts as online.
bool TStatInfo_ZK::IsOnlineMode() {
  ospCheckOnline->ExecProc();
  return ospCheckOnline->ParamByName("RESULT")->AsInteger() == 1;
}

// Shows the parameter page of a report and hides the period panel for those that do not use it. An
// index outside the table is ignored and leaves the page as it was. Index 27 is in
// NoPeriodReports, so it hides the panel and activates page 28, because the page of a report sits
// one place after its index.
void TStatInfo_ZK::SetParamPage(int Index) {
  if (Index < 0 || Index >= StatReportCount) return;
  bool period = true;
  for (int report : NoPeriodReports) period = period && report != Index;
  SetPeriodVisible(period);
  ParamPageControl->SetActivePageIndex(Index + 1);
}

// Reports 22 and 24 work with whole days, so their period is edited without a time; for the others
// the time is added to the format.
void TStatInfo_ZK::RepItemBoxClick(TObject*) {
  const int index = GetReportPageIndex(RepItemBox->ItemIndex());
  const bool dates = index == 22 || index == 24;
  const std::string format = dates ? FormatSettings().ShortDateFormat
                                   : FormatSettings().ShortDateFormat + " " + FormatSettings().LongTimeFormat;
  ScrollDateTime->SetFormat(format);
}

// Empties the rows of one key. VariableName names a package variable, and the key is that
// variable's value, not the name itself. Mode selects the temporary table: 1 for plain numbers, 2
// for clients with a name, anything else for pairs of numbers.
void TStatInfo_ZK::ClearKey(const std::string& VariableName, int Mode) {
  const Variant key(opTemp_Tbls->VariableByName(VariableName).AsString());
  opTemp_Tbls->ExecProc(Mode == 1   ? "CLEAR_X$TEMP_ID"
                        : Mode == 2 ? "CLEAR_X$TEMP_CLIENT_NAME"
                                    : "CLEAR_X$TEMP_SECONDARY_ID",
                        {key});
}

// The key's rows are always cleared first, so that an earlier selection
// never stands for a later one.
void TStatInfo_ZK::LoadSelectionToTempTable(TDBItemList& List, int KeyIndex1, int KeyIndex2,
                                            const std::string& VariableName, int Mode) {
  const Variant key(opTemp_Tbls->VariableByName(VariableName).AsString());
  ClearKey(VariableName, Mode);
  // A negative index stands for a key the item does not have and yields 0. Report 22 uses this for
  // its second number.
  auto element = [](const TDBItem& Item, int Index) {
    return Index < 0 ? Variant(0) : Variant(Item.Keys[Index].AsInteger());
  };
  for (const auto& item : List.Items()) {
    // Mode 1 stores the first number only. Mode 2 also turns the second key into a kind, 1
    // becoming 2 and everything else 3: an item with the keys 15 and 1 is stored as 15, 2 and a
    // blank name.
    if (Mode == 1)
      opTemp_Tbls->ExecProc("INS_X$TEMP_ID", {key, element(*item, KeyIndex1)});
    else if (Mode == 2)
      opTemp_Tbls->ExecProc("INS_X$TEMP_CLIENT_NAME",
                            {key, element(*item, KeyIndex1),
                             Variant(element(*item, KeyIndex2).AsInteger() == 1 ? 2 : 3), Variant(" ")});
    else
      opTemp_Tbls->ExecProc("INS_X$TEMP_SECONDARY_ID", {key, element(*item, KeyIndex1), element(*item, KeyIndex2)});
  }
}

// The begin: the date less the length in its unit and one month more; it
// may move forward by a month at most, never past the date.
void TStatInfo_ZK::RecalcDateBegin() {
  const TDateTime dateOf = dtsDateOf->DateTime();
  const int length = sedPeriodLength->Value();
  TDateTime begin = dateOf;
  // Days are subtracted directly because a date counts in days, and years go through IncMonth as
  // 12 months each. Months share the default branch with an empty selection.
  switch (cbxPeriodMeasurement->ItemIndex()) {
    case 0: begin = TDateTime(dateOf.Value - length); break;
    case 2: begin = IncMonth(dateOf, -12 * length); break;
    default: begin = IncMonth(dateOf, -length); break;
  }
  begin = IncMonth(begin, -1);
  dtpDateBegin->SetDateTime(begin);
  // IncMonth shortens the day to the length of the target month, so going back and forth can end
  // on an earlier day than it began: from the 31st through February it returns to the 28th or
  // 29th.
  const TDateTime limit = IncMonth(begin, 1);
  DateBeginLimit = limit.Value < dateOf.Value ? limit : dateOf;
}

// Unlike the other selections, "all" is written out here: every group from the view becomes a row
// of its own. The key is cleared beforehand in either case.
void TStatInfo_ZK::LoadClientGroupsToTempTable() {
  const Variant key(opTemp_Tbls->VariableByName("C$_REP_STAT_ID_GROUP").AsString());
  ClearKey("C$_REP_STAT_ID_GROUP", 0);
  if (FClientGroups->All || FClientGroups->Items().empty()) {
    // Closed and opened again, so that groups added since the last report are included.
    oquGroup->Close();
    oquGroup->Open();
    for (oquGroup->First(); !oquGroup->Eof(); oquGroup->Next())
      opTemp_Tbls->ExecProc("INS_X$TEMP_SECONDARY_ID",
                            {key, oquGroup->FieldByName("ID")->Value(), oquGroup->FieldByName("SID")->Value()});
    return;
  }
  for (const auto& item : FClientGroups->Items())
    opTemp_Tbls->ExecProc("INS_X$TEMP_SECONDARY_ID", {key, item->Keys[0], item->Keys[1]});
}

// Makes the module for one report and returns the interface that owns it, or nullptr when the
// report cannot be made. Each case first writes its selections to the temporary tables and then
// sets the module's options; the common end sets title and period and calls Prepare. Prepare has
// to come last, because modules such as those for reports 22 and 27 run their procedures there
// with the options and rows in place by then.
IEXLReportDMPtr TStatInfo_ZK::FormReport(TRepCaptionItem* Item) {
  const int index = Item->ReportIndex;
  IEXLReportDMPtr result;
  TEXLBaseStatInfoReportDM* module = nullptr;
  switch (index) {
    case 0: {
      auto* m = NewModule<TEXLStatCard>(this, result);
      m->FormatSelect = chbFormatSelect->Checked();
      module = m;
      break;
    }
    case 5:
      // Only a real choice of clients is written; otherwise the key stays empty.
      if (rgCardTrnDayClientFilter->ItemIndex() == 1 && !FTrnDayClients->All)
        LoadSelectionToTempTable(*FTrnDayClients, 0, 1, "C$_REP_STAT_CLIENT", 0);
      else
        ClearKey("C$_REP_STAT_CLIENT", 0);
      {
        // The client rows are already in place at this point, and ClientFilter tells the module
        // whether the user asked for a choice of clients.
        auto* m = NewModule<TEXLCardTrnDay>(this, result);
        m->NumTrn = EditNumTrn->Value();
        m->WithReturn = CheckBoxReturn->Checked();
        m->ShowOwner = CheckBoxClient->Checked();
        m->AutoFitColumn = "G";
        m->DoAutoFitColumn = true;
        m->AllTrn = chbAllTrn->Checked();
        m->ClientFilter = rgCardTrnDayClientFilter->ItemIndex() == 1;
        m->SetResOnly(CheckBoxResOnly->Checked());
        module = m;
      }
      break;
    case 1: module = NewModule<TEXLProblemScores>(this, result); break;
    case 2: {
      // The key is a fixed text here, not the value of a package variable, so ClearKey does not
      // fit and the table is cleared directly. Without picked issuers no row follows.
      const Variant key("REP_STAT_EMT");
      opTemp_Tbls->ExecProc("CLEAR_X$TEMP_ID", {key});
      for (const auto& item : FIssuers->Items()) opTemp_Tbls->ExecProc("INS_X$TEMP_ID", {key, item->Keys[0]});
      // Both module classes are reached through their common base, so the options they share are
      // set once below.
      TEXLTranzitBaseDM* m = nullptr;
      if (chkShowOnlyItog->Checked()) {
        auto* totals = NewModule<TEXLTranzitItog>(this, result);
        totals->DetailServices = chkDetailServices->Checked();
        m = totals;
      } else {
        // Detail by service exists only in the totals report, so the box is unticked to show what
        // the user really gets.
        chkDetailServices->SetChecked(false);
        m = NewModule<TEXLTranzit>(this, result);
      }
      m->SetTotalByIssuer(CheckBoxTotalEmit->Checked());
      m->AutoFitColumn = "H";
      m->DoAutoFitColumn = true;
      m->ShowAlienClients = chkShowAlienClient->Checked();
      m->SplitByBranch = chkShowFilial->Checked();
      module = m;
      break;
    }
    case 3: {
      if (RadioGroupDebtor->ItemIndex() == 0) {
        auto* m = NewModule<TEXLCardDebtor>(this, result);
        m->ShowManager = chbDebtorsShowManager->Checked();
        m->GroupByClient = chbDebtorsGroupByClient->Checked();
        module = m;
      } else if (RadioGroupDebtor->ItemIndex() == 1) {
        auto* m = NewModule<TEXLClientDebtor>(this, result);
        m->ShowManager = chbDebtorsShowManager->Checked();
        m->GroupByClient = chbDebtorsGroupByClient->Checked();
        module = m;
      } else {
        ShowMessageKind(Format(TranslateAplText(rstr_rep_not_reliaz),
                               {Format("[%d] %s", {Item->ItemIndex, Item->Caption})}),
                        mkConfirmation);
        return nullptr;
      }
      break;
    }
    case 18: {
      // Cleared even when grouping is off, so that groups from an earlier run do not remain under
      // the key.
      ClearKey("C$_REP_STAT_ID_GROUP", 0);
      if (chkGroupCln->Checked()) LoadClientGroupsToTempTable();
      auto* m = NewModule<TEXLDebtor>(this, result);
      m->SortByClientName = chbDebitors2SortByClientName->Checked();
      m->NoGroupByClients = chbDebitors2NoGroupByClients->Checked();
      m->OnlyInWork = chbDebitors2NoShowNotWorkingClients->Checked();
      m->SeparateNotWorking = chbDebitors2SeparateNotWorkClients->Checked();
      m->ShowBlockedDate = chbDebitors2ShowBlockedDate->Checked();
      m->ShowManager = chbDebitors2ShowManagerOfClients->Checked();
      m->ShowTotalByReport = chbDebitors2ShowTotalByReport->Checked();
      m->ShowComment = chbDebitors2ShowCardStatus->Checked();
      const double from = StrToFloat(Trim(nedBeginRange->Text()));
      const double to = StrToFloat(Trim(nedEndRange->Text()));
      // Amounts typed as positive become a negative range, and negating swaps its ends: 100 to 500
      // turns into -500 to -100. Taking the larger and the smaller value first gives the same
      // result when the user enters the bounds the wrong way round.
      m->BeginRange = -std::max(from, to);
      m->EndRange = -std::min(from, to);
      m->BalancesFP = chkBalancesFP->Checked();
      m->GroupByClientGroups = chkGroupCln->Checked();
      module = m;
      break;
    }
    case 19: module = NewModule<TEXLBalanceAccount>(this, result); break;
    case 10:
    case 17: {
      // Reports 10 and 17 both need a question and share the check below, but each has its own
      // choice, so picking one does not affect the other.
      const TQuestionChoice& choice = index == 10 ? FormQuestionChoice : AnswerQuestionChoice;
      // Without a question the user gets a message and the report is entered in the results as not
      // created. RefusalRecorded is set together with that entry.
      if (!choice.Chosen()) {
        ShowMessageKind(Format(TranslateAplText(rstr_msg_SelectParam), {Item->Caption}), mkNotification);
        AddResult(rrkNotCreated, *Item, Format(TranslateAplText(rstr_msg_SelectParam), {Item->Caption}));
        RefusalRecorded = true;
        return nullptr;
      }
      if (index == 10) {
        auto* m = NewModule<TEXLForm>(this, result);
        m->FormID = choice.FormID;
        m->QuestionID = choice.QuestionID;
        m->QuestionText = choice.QuestionText;
        m->ShowChart = chkShowExcelChart->Checked();
        module = m;
      } else {
        auto* m = NewModule<TEXLAnswer>(this, result);
        m->FormID = choice.FormID;
        m->QuestionID = choice.QuestionID;
        m->QuestionText = choice.QuestionText;
        m->SortOrder = rgOrder->ItemIndex();
        module = m;
      }
      break;
    }
    // A question is optional here: if none was picked, both numbers are passed as 0 with an empty
    // text, and the report is still made.
    case 20: {
      auto* m = NewModule<TEXLClnMailOrNotTRN>(this, result);
      m->FormID = NoReportQuestionChoice.FormID;
      m->QuestionID = NoReportQuestionChoice.QuestionID;
      m->QuestionText = NoReportQuestionChoice.QuestionText;
      m->AnswerFilter = edClnNotRepAnswer->Text();
      module = m;
      break;
    }
    case 27: {
      // Letters for the procedure's unit parameter, in the order of the items in
      // cbxPeriodMeasurement.
      static const char* const Units[] = {"D", "M", "Y"};
      const int unit = cbxPeriodMeasurement->ItemIndex();
      auto* m = NewModule<TEXLCardWithoutTrn>(this, result);
      m->DateOf = dtsDateOf->Date();
      // A begin later than DateBeginLimit is replaced by the limit. With a limit in mid-January an
      // entry for March is sent as mid-January, while one for December goes through unchanged.
      m->LastServiceFrom = dtpDateBegin->DateTime().Value > DateBeginLimit.Value ? DateBeginLimit
                                                                                  : dtpDateBegin->DateTime();
      m->PeriodLength = sedPeriodLength->Value();
      m->PeriodUnit = Units[unit >= 0 && unit <= 2 ? unit : 1];
      m->UseDateBegin = chkUseDateBegin->Checked() ? 1 : 0;
      module = m;
      break;
    }
    case 22:
      ClearKey("C$_REP_STAT_CAT_TOLIST", 0);
      // The panel's text decides whether outlets are loaded, which works because its handlers
      // write the "all" text whenever nothing is restricted. The first number is the outlet's
      // third key; the second is always 0.
      if (edpnlTurnOverByCategoryPOSList->Edit->Text() != TDBItemList::GetAllText())
        LoadSelectionToTempTable(*FCategoryOutlets, 2, -1, "C$_REP_STAT_CAT_TOLIST", 0);
      module = NewModule<TEXLTurnoverByCategory>(this, result);
      break;
    case 4: {
      auto* m = NewModule<TEXLCardsInBlackList>(this, result);
      m->ShowClientGroup = CheckBoxGroup->Checked();
      module = m;
      break;
    }
    case 6: module = NewModule<TEXLDebtOfClients>(this, result); break;
    case 7: {
      auto* m = NewModule<TEXLCardService>(this, result);
      m->NotServicedSince = dtsDateNotService->DateTime();
      m->IssuedBefore = dtpDistributedDate->Date();
      // The dictionary entry uses the module's own date format, so it is set after the module has
      // been created.
      m->SetDictField("report_date", FormatDateTime(m->DateTimeFormat, dtsDateNotService->DateTime()));
      m->ShowClientGroup = CheckBoxGroupClient->Checked();
      module = m;
      break;
    }
    case 8: {
      auto* m = NewModule<TEXLBlackList>(this, result);
      m->DetailByIssuer = CheckBoxDetailEmit->Checked();
      module = m;
      break;
    }
    case 9: {
      auto* m = NewModule<TEXLTrnAccount>(this, result);
      m->WithAccountCorrection = chkWithAccountCorrect->Checked();
      module = m;
      break;
    }
    case 11: module = NewModule<TdmEXLBonusInSystem>(this, result); break;
    case 14: module = NewModule<TEXLStatLocksCard>(this, result); break;
    case 21: module = NewModule<TdmexlFirmsInStopList>(this, result); break;
    case 23: module = NewModule<TEXLProblemScores_2>(this, result); break;
    case 24: {
      auto* m = NewModule<TEXLReportByContract>(this, result);
      // The dates are passed in any case; UseStartPeriod tells the module whether the user wants
      // them applied.
      m->UseStartPeriod = cbBeginCardPeriod->Checked();
      m->StartFrom = scrdtBeginCardPeriod->BeginDate();
      m->StartTo = scrdtBeginCardPeriod->EndDate();
      module = m;
      break;
    }
    case 26: module = NewModule<TfrmEXLStatTtrnBlncMinus>(this, result); break;
    case 28:
      // Both keys are cleared by these calls even when their lists are empty. Cards go to the
      // table of plain numbers and clients to the one with names, hence the modes 1 and 2.
      LoadSelectionToTempTable(*FOnlineCards, 0, 1, "C$_REP_STAT_ONL_CARD_HIST_CRD", 1);
      LoadSelectionToTempTable(*FOnlineClients, 0, 1, "C$_REP_STAT_ONL_CARD_HIST_CLN", 2);
      module = NewModule<TEXLOnlineCardHistory>(this, result);
      break;
    case 30: {
      LoadSelectionToTempTable(*FSuspiciousClients, 0, 1, "C$_SUSPICIOUS_TRNS", 0);
      auto* m = NewModule<TEXLSuspiciousTrns>(this, result);
      m->QueryType = rgQueryType->ItemIndex();
      m->SamePosHours = seSamePos->Value();
      m->DiffPosHours = seDifPos->Value();
      module = m;
      break;
    }
    case 12: {
      auto* m = NewModule<TEXLGETLOSTTrn>(this, result);
      m->ProcessedFrom = ScrollDateTime2->BeginDate();
      m->ProcessedTo = ScrollDateTime2->EndDate();
      m->ShowINN = CheckBoxINN->Checked();
      module = m;
      break;
    }
    case 13: {
      auto* m = NewModule<TdmEXLPaymentTypes>(this, result);
      m->Mark = rgMark->ItemIndex();
      module = m;
      break;
    }
    case 15: {
      auto* m = NewModule<TdmStatClientCardAmountOnDateRep>(this, result);
      // Passes the time of day as well, unlike report 27, which takes the date alone.
      m->OnDate = dtsOnDate->DateTime();
      module = m;
      break;
    }
    case 16: module = NewModule<TEXLStatEmitentCard>(this, result); break;
    case 25: {
      // Every key is cleared; only real selections are written.
      module = nullptr;
      const int item = rgCardOrClient->ItemIndex();
      // With "all" selected neither condition holds, so the card key and the client key both end
      // up empty.
      if (item == 1 && !FCorrectCards->All)
        LoadSelectionToTempTable(*FCorrectCards, 0, 1, "C$_REP_STAT_CARD", 0);
      else
        ClearKey("C$_REP_STAT_CARD", 0);
      if (item == 2 && !FCorrectClients->All)
        LoadSelectionToTempTable(*FCorrectClients, 0, 1, "C$_REP_STAT_CLIENT", 0);
      else
        ClearKey("C$_REP_STAT_CLIENT", 0);
      // Outlets do not depend on the radio group and can be combined with either cards or clients.
      // Their second number is the third key of the item.
      if (!FCorrectOutlets->All)
        LoadSelectionToTempTable(*FCorrectOutlets, 0, 2, "C$_REP_STAT_POS", 0);
      else
        ClearKey("C$_REP_STAT_POS", 0);
      module = NewModule<TEXLTrnCorrect>(this, result);
      break;
    }
    case 29: module = NewModule<TdmEXLOnlineTypesTurnover>(this, result); break;
    default: break;
  }
  // Indexes 0 to 30 each have a case above, so an index inside the range gets here only if a
  // report is added to the table without one. It is then recorded as not created, while an index
  // outside the range only brings a message.
  if (!module) {
    if (index < 0 || index >= StatReportCount) {
      ShowMessageKind(Format(TranslateAplText(rstr_rep_not_reliaz),
                             {Format("[%d] %s", {Item->ItemIndex, Item->Caption})}),
                      mkConfirmation);
      return nullptr;
    }
    AddResult(rrkNotCreated, *Item,
              CaseMessageTxt("модуль отчета не входит в эту сборку MetricsDesk",
                             "the report module is not part of this MetricsDesk build"));
    RefusalRecorded = true;
    return nullptr;
  }
  module->SetTitle(Item->Caption + " (" + TranslateAplText(rstrStatistics) + ")");
  module->SetPeriod(GetBeginDate(), GetEndDate());
  // Only stores the message of a failed save in the form. The callback holds a pointer to the
  // form, so the form has to outlive the report.
  result->SetOnSaveError([this](const std::string& Message, TObject*) { SaveErrorText = Message; });
  module->Prepare();
  return result;
}
