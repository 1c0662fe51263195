// TCards: the parameter pages of the card reports, the rules between their
// controls and the pickers on them. The act pages come with the act
// reports; their reports show the page without parameters until then.
#include <array>

#include "CardPickers.h"
#include "LangPack.h"
#include "Pickers.h"
#include "SysUtils.h"
#include "uPlasticDesk.h"

namespace {

// The position in this list is the ItemIndex of every group made by Online: 0 is all, 1 confirmed,
// 2 unconfirmed. A new choice inserted in the middle would shift the meaning of the indexes after
// it.
const std::initializer_list<const char*> OnlineItems = {
    "Все (online и offline)", "Подтвержденные (online и offline)", "Неподтвержденные (только online)"};

// Places the controls of one page on its client-aligned group box.
class TPageBuilder {
 public:
  TPageBuilder(TCards* Form, TWinControl* Parent) : FForm(Form), FParent(Parent) {}
  // Every control goes through here: the form is handed to the constructor, while the page's group
  // box becomes the parent. T needs a constructor that takes the form.
  template <class T>
  T* Make(const std::string& Name) const {
    auto* control = new T(FForm);
    control->SetName(Name);
    control->SetParent(FParent);
    return control;
  }
  // The initial state is set while the box has no OnClick yet, so creating a page runs none of the
  // rules attached later in CreateParamPages.
  TCheckBox* Check(const char* Name, const char* Caption, bool Checked = false) const {
    auto* box = Make<TCheckBox>(Name);
    box->SetCaption(Caption);
    box->SetChecked(Checked);
    return box;
  }
  // The items are added before the index is set, because an index can select only an item that
  // already exists. Index counts from 0.
  TRadioGroup* Radio(const char* Name, const char* Caption, std::initializer_list<const char*> Items,
                     int Index = 0) const {
    auto* group = Make<TRadioGroup>(Name);
    group->SetCaption(Caption);
    for (const char* item : Items) group->Items().Add(item);
    group->SetItemIndex(Index);
    return group;
  }
  TRadioGroup* Online(const char* Name) const { return Radio(Name, "Выводить online транзакции", OnlineItems); }

 private:
  // Both pointers stay non-const so that CreateParamPages can assign a new builder to the same
  // variable for each page.
  TCards* FForm;
  TWinControl* FParent;
};

}  // namespace

void TCards::CreateParamPages() {
  // Makes a sheet with one group box filling it and returns a builder aimed at that box. Sheet is
  // a reference to the form's member, so the member is set as a side effect. The box name is
  // derived from the sheet's: "TabSheet11" gives "gbTabSheet11".
  auto page = [this](TTabSheet*& Sheet, const char* Name) {
    Sheet = new TTabSheet(this);
    Sheet->SetName(Name);
    Sheet->SetPageControl(ParamPageControl);
    auto* box = new TGroupBox(this);
    box->SetName(std::string("gb") + Name);
    box->SetParent(Sheet);
    box->Align = alClient;
    return TPageBuilder(this, box);
  };
  TPageBuilder p = page(TabSheet11, "TabSheet11");
  chkOnlyCurrentState4 = p.Check("chkOnlyCurrentState4", "Отображать только текущее состояние");
  chbCardsHistoryShowReason = p.Check("chbCardsHistoryShowReason", "Отображать причину изменения состояния");

  // Reassigning p redirects all later calls to the new page, so a control belongs to the page
  // assigned last before it. Moving a line across such an assignment moves its control to another
  // page.
  p = page(TabSheet12, "TabSheet12");
  chbTotalSRV = p.Check("chbTotalSRV", "Отображать общий итог по услугам");
  chkDivideGroupCard = p.Check("chkDivideGroupCard", "Разбить по группам карт");
  chkShowCardClient = p.Check("chkShowCardClient", "Владелец карты");
  chkShowImpID = p.Check("chkShowImpID", "ID импорта клиента");

  p = page(TabSheet13, "TabSheet13");
  chbPOSTurnoverShowSRVTotals = p.Check("chbPOSTurnoverShowSRVTotals", "Отображать общий итог по услугам");
  RadioGroup1 = p.Radio("RadioGroup1", " Сортировать по ", {"ТО", "Услуге"});

  p = page(TabSheet4, "TabSheet4");
  RadioGroup2 = p.Radio("RadioGroup2", " Сортировать по ", {"ТО и дате", "Услуге и дате", "Дате"});
  chkGroupingGroupCard4 = p.Check("chkGroupingGroupCard4", "Разбить по группам карт");
  chkAllocateFixPrice4 = p.Check("chkAllocateFixPrice4", "Разделять транзакции по ФЦ");
  chkHolder_history = p.Check("chkHolder_history", "Учитывать историю держателей");
  chkisPOS_adress = p.Check("chkisPOS_adress", "Отображать адрес ТО");
  chbTotalSRV5 = p.Check("chbTotalSRV5", "Отображать итоги по услугам");
  rgOnlineTrnType3 = p.Online("rgOnlineTrnType3");

  p = page(TabSheet8, "TabSheet8");
  edpaSrvListCard = p.Make<TEditPanel>("edpaSrvListCard");
  // Matches chbDetailServices, which starts unchecked.
  edpaSrvListCard->SetEnabled(false);
  chbDetailServices = p.Check("chbDetailServices", "Детализация по услугам");
  chbDetailServices->OnClick = [this](TObject*) { edpaSrvListCard->SetEnabled(chbDetailServices->Checked()); };
  // A false result from the picker leaves the text unchanged. Otherwise the text is rebuilt from
  // the first key of each chosen service, so keys 5 and 12 give "5,12". When All is set the text
  // is empty, and the panel's EmptyText, set in ApplyOnlineSwitches, is the wording for that case.
  edpaSrvListCard->OnClick = [this](TObject*) {
    if (!PickerLib::GetServiceList1(Session, Shema, *FServices)) return;
    std::string ids;
    if (!FServices->All)
      for (const auto& item : FServices->Items()) ids += (ids.empty() ? "" : ",") + VarToStr(item->Keys[0]);
    edpaSrvListCard->Edit->SetText(ids);
  };
  // Deleting the choice means all services, not none: the list is emptied and All is raised. The
  // bool argument is left as it came.
  edpaSrvListCard->OnDeleteClick = [this](TObject*, bool&) {
    FServices->Clear();
    FServices->All = true;
  };

  p = page(TabSheet9, "TabSheet9");
  chbEmployee = p.Check("chbEmployee", "Отображать персонал");

  p = page(TabSheet18, "TabSheet18");
  chkRollAround = p.Check("chkRollAround", "Малый размер отчета");
  chbShowBonusPurse = p.Check("chbShowBonusPurse", "Отображать бонусный кошелек");

  p = page(tsReturnTransaction, "tsReturnTransaction");
  // Index 2 preselects "Все", which stands last here, unlike in the online groups, where it is
  // first.
  rgTypeTransactions =
      p.Radio("rgTypeTransactions", "Выбор типа транзакций", {"Возврат на счет", "Возврат на карту", "Все"}, 2);
  rgOnlineTrnType4 = p.Online("rgOnlineTrnType4");

  p = page(TabSheet21, "TabSheet21");
  chbShowOP = p.Check("chbShowOP", "Отображать ОП");
  chkShowOS = p.Check("chkShowOS", "Отображать ОС");

  p = page(TabSheet22, "TabSheet22");
  chkCardOperations2TotalByCount = p.Check("chkCardOperations2TotalByCount", "Подводить итог по количеству");
  chkOnlyRealizedOP1 = p.Check("chkOnlyRealizedOP1", "Отображать только реализованные ОИ");
  rgOnlineTrn1 = p.Online("rgOnlineTrn1");

  p = page(TabSheet24, "TabSheet24");
  chkShowInactiveSrv = p.Check("chkShowInactiveSrv", "Отображать лимиты по неактивным услугам", true);
  chkShowLimitCard = p.Check("chkShowLimitCard", "Отображать лимиты по картам", true);
  chkShowLimitOnlySrv = p.Check("chkShowLimitOnlySrv", "Отображать лимиты только по услугам");
  // Switching card limits off clears and disables both dependent boxes. Switching them on enables
  // both and checks chkShowInactiveSrv, but chkShowLimitOnlySrv is never checked by this rule: its
  // own state is one of the terms, so after an off and on it stays clear. chkShowInactiveSrv has
  // to be set first, since its new state is read for the other box.
  chkShowLimitCard->OnClick = [this](TObject*) {
    const bool on = chkShowLimitCard->Checked();
    chkShowInactiveSrv->SetChecked(on);
    chkShowInactiveSrv->SetEnabled(on);
    chkShowLimitOnlySrv->SetChecked(chkShowLimitOnlySrv->Checked() && on && chkShowInactiveSrv->Checked());
    chkShowLimitOnlySrv->SetEnabled(on);
  };

  p = page(TabSheet26, "TabSheet26");
  chkServTime = p.Check("chkServTime", "Время обслуживания", true);
  chkServQuery = p.Check("chkServQuery", "Запросы обслуживания", true);
  chkLimitForSumm = p.Check("chkLimitForSumm", "Лимит по сумме обслуживания", true);
  chkLimitForDebet = p.Check("chkLimitForDebet", "Лимит по количеству дебетов", true);
  chkBalance = p.Check("chkBalance", "Баланс", true);
  chkOverdraft = p.Check("chkOverdraft", "Овердрафт", true);
  chkLimitType = p.Check("chkLimitType", "Вид лимита", true);
  chkLimitSize = p.Check("chkLimitSize", "Размер лимита", true);
  // Checked and locked is what the rule below gives for the starting state, where both limit boxes
  // are checked.
  chkLimitSize->SetEnabled(false);
  chkEK = p.Check("chkEK", "Кошельки карт", true);
  // The three boxes share one handler that recomputes everything from their current states, so it
  // does not matter which was clicked.
  for (TCheckBox* box : {chkLimitForSumm, chkLimitForDebet, chkEK})
    box->OnClick = [this](TObject*) {
      // The purse details follow chkEK on each run, also when the click was on a limit box.
      const bool purses = chkEK->Checked();
      for (TCheckBox* b : {chkBalance, chkOverdraft, chkLimitType}) {
        b->SetEnabled(purses);
        b->SetChecked(purses);
      }
      // The limit size has three cases. With either limit box checked it is forced on and locked.
      // With neither, but with purses, it is enabled and keeps its state. With neither limits nor
      // purses it is cleared and disabled.
      const bool limits = chkLimitForSumm->Checked() || chkLimitForDebet->Checked();
      chkLimitSize->SetEnabled(purses && !limits);
      if (limits)
        chkLimitSize->SetChecked(true);
      else if (chkLimitSize->Checked() && !purses)
        chkLimitSize->SetChecked(false);
    };

  p = page(TabSheet27, "TabSheet27");
  chkOnlyRealizedOP = p.Check("chkOnlyRealizedOP", "Отображать только реализованные ОИ");
  rgOnlineTrnType2 = p.Online("rgOnlineTrnType2");

  p = page(TabSheet29, "TabSheet29");
  chkReportTotals = p.Check("chkReportTotals", "Подводить общий итог");
  chkCardGroupTotals = p.Check("chkCardGroupTotals", "Подводить итог по группам карт");

  // Runs last because the three boxes sit on different pages and must all exist by now.
  for (TCheckBox* box : {chkDivideGroupCard, chkGroupingGroupCard4, chkCardGroupTotals}) box->SetEnabled(false);
}

// The rules applied on every idle update.
void TCards::ApplyPageRules() {
  // Repeats the click rule of chbDetailServices, so the panel's state is also restored when
  // something other than that click changed it.
  edpaSrvListCard->SetEnabled(chbDetailServices->Checked());
  SettableTemplateRule();
}

// Online reports and choices only where the centre works online.
void TCards::ApplyOnlineSwitches() {
  // The controls used below are made in CreateParamPages, which therefore has to run first. The
  // two reports and gbOnlineCardType are only switched off here, never back on, while the radio
  // groups are set both ways.
  const bool online = IsOnline();
  if (!online) {
    SetReportEnabled(26, false);
    SetReportEnabled(28, false);
    gbOnlineCardType->SetVisible(false);
  }
  // Hiding a group does not change its ItemIndex; untouched, it stays at 0, the choice that covers
  // all transactions.
  for (TRadioGroup* group : {rgOnlineTrnType2, rgOnlineTrnType3, rgOnlineTrnType4, rgOnlineTrn1})
    group->SetVisible(online);
  edpaSrvListCard->EmptyText = TranslateAplText(rstrAll);
}
