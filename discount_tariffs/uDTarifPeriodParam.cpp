/*
 * Shows time corrections in a master grid and the values of the current one in four detail grids:
 * time of day, period, weekday and date. One index from 0 to 3 ties together the constant arrays,
 * queries, grids and actions of a kind. Moving in the master reloads only the two kinds of the
 * visible page; the other two follow when their page is opened. After a write, RefreshCorrections
 * or RefreshValues reopens the data and looks for the row again.
 */
#include "uDTarifPeriodParam.h"

#include "DBCtrls.h"
#include "LangPack.h"
#include "SysUtils.h"
#include "uComFormGFG.h"
#include "uComFunctions.h"
#include "uDTarifPeriodParamEdit.h"
#include "uRebateDeskCalls.h"
#include "uRebateDeskTexts.h"

namespace {

// These arrays are read with the same index, so their order must agree. Kinds 0 and 1 belong to
// the interval page, 2 and 3 to the periodic page; the code below relies on that pairing when it
// loads "first" and "first + 1".
const char* const Kinds[4] = {"T", "P", "W", "D"};
const char* const Views[4] = {"V_REBATEDESK_PERIOD_PARAM_TIME", "V_REBATEDESK_PERIOD_PARAM_PER",
                              "V_REBATEDESK_PERIOD_PARAM_WEEK", "V_REBATEDESK_PERIOD_PARAM_DATE"};
const char* const Orders[4] = {"time_begin, time_end", "date_begin, date_end", "DAY_OF_WEEK_TXT", "param_date"};
const char* const Names[4] = {"Time", "Period", "Week", "Date"};
const char* const Captions[4][3] = {
    {"Добавить поправку по времени суток", "Изменить поправку по времени суток", "Удалить поправку по времени суток"},
    {"Добавить поправку за период", "Изменить поправку за период", "Удалить поправку за период"},
    {"Добавить поправку на день недели", "Изменить поправку на день недели", "Удалить поправку на день недели"},
    {"Добавить поправку на дату", "Изменить поправку на дату", "Удалить поправку на дату"}};

// True only when there is a current row to read, so the actions test it before they use
// FieldByName. A null pointer, a closed dataset and an empty one all count as no row.
bool Has(TDataSet* Data) { return Data && Data->Active() && !Data->IsEmpty(); }

}  // namespace

TfmDTarifPeriodParam::TfmDTarifPeriodParam(const char* AMode, IServiceHost* AHost, const char* AServiceGUID,
                                           const char* AIconName)
    : TMainBaseForm(AMode, AHost, AServiceGUID, AIconName) {
  SetName("fmDTarifPeriodParam");
  SetCaption("Тарифы скидок - поправки по времени");
  OraQuery1->SetSQLText("SELECT * FROM &SHEMA.V_REBATEDESK_PERIOD_PARAM ORDER BY id_dtarif_period_param");
  // The handler uses the memo, the pages and the value queries created further down, so the query
  // must stay closed until the constructor is done; FormShow opens it.
  OraQuery1->AfterScroll = [this](TDataSet*) { CorrectionChanged(); };
  dsCorrections = Designed<TDataSource>(this, "dsCorrections");
  dsCorrections->SetDataSet(OraQuery1);
  grdCorrections = Designed<TDBGrid>(this, "grdCorrections", this);
  grdCorrections->SetDataSource(dsCorrections);
  grdCorrections->ReadOnly = true;
  grdCorrections->SetHint("Поправки по времени");
  Designed<TDBNavigator>(this, "navCorrections", this)->SetDataSource(dsCorrections);
  memDescription = Designed<TMemo>(this, "memDescription", this);
  memDescription->ReadOnly = true;
  pcValues = Designed<TPageControl>(this, "pcValues", this);
  pcValues->Style = tsFlatButtons;
  tsInterval = Designed<TTabSheet>(this, "tsInterval");
  tsInterval->SetPageControl(pcValues);
  tsInterval->SetCaption("Интервальные поправки");
  tsPeriodic = Designed<TTabSheet>(this, "tsPeriodic");
  tsPeriodic->SetPageControl(pcValues);
  tsPeriodic->SetCaption("Периодические поправки");
  // A hidden page is not reloaded while the user moves through corrections, so its grids may still
  // hold the values of an earlier one until this runs.
  pcValues->OnChange = [this](TObject*) {
    const int first = pcValues->ActivePage() == tsPeriodic ? 2 : 0;
    LoadValues(first);
    LoadValues(first + 1);
  };

  alPeriodParam = Designed<TActionList>(this, "alPeriodParam");
  // The handlers capture the two functions by value, since the parameters are gone by the time
  // they fire. Execute does not test Enabled again; it relies on the state last set by OnUpdate.
  auto action = [this](const std::string& Name, const char* Caption, std::function<bool()> Enabled,
                       std::function<void()> Execute) {
    auto* a = Designed<TAction>(this, Name.c_str());
    a->SetActionList(alPeriodParam);
    a->SetCaption(Caption);
    a->SetHint(Caption);
    a->OnUpdate = [a, Enabled](TObject*) { a->SetEnabled(Enabled()); };
    a->OnExecute = [Execute](TObject*) { Execute(); };
    return a;
  };
  // Needs a current correction; the actions that call it are enabled only when Has(OraQuery1)
  // holds.
  auto id = [this] { return OraQuery1->FieldByName("ID_DTARIF_PERIOD_PARAM")->AsFloat(); };
  actAddCorrection = action("actAddCorrection", "Добавить поправку по времени", [this] { return Right(1); }, [this] {
    double newId = 0;
    if (AddTimeCorrection(Session, Shema, newId) == mrOk) RefreshCorrections(newId);
  });
  actCopyCorrection = action(
      "actCopyCorrection", "Копировать поправку по времени", [this] { return Right(1) && Has(OraQuery1); },
      [this, id] {
        double newId = 0;
        if (CopyTimeCorrection(Session, Shema, id(), newId) == mrOk) RefreshCorrections(newId);
      });
  actEditCorrection = action(
      "actEditCorrection", "Изменить поправку по времени", [this] { return Right(2) && Has(OraQuery1); },
      [this, id] {
        // The ID is kept from before the dialog, so the same row can be found after the grid is
        // reopened.
        const double current = id();
        if (ChangeTimeCorrection(Session, Shema, current, OraQuery1->FieldByName("DESCRIPTION")->AsString(),
                                 OraQuery1->FieldByName("NAME")->AsString()) == mrOk)
          RefreshCorrections(current);
      });
  actDelCorrection = action(
      "actDelCorrection", "Удалить поправку по времени", [this] { return Right(3) && Has(OraQuery1); },
      [this, id] {
        const double current = id();
        // A link to a tariff does not forbid deletion; it only puts a warning in front of the
        // question.
        const bool linked =
            RebateDeskExec(Session, Shema, "CHECK_SET_REBATEDESK_PER_PAR", {Variant(current)}).AsInteger() != 0;
        const std::string question =
            linked ? TranslateAplText(rdt::rstr_ParamLinkedToTariff) + "\n" + TranslateAplText(rdt::rstr_ProceedDeleting)
                   : TranslateAplText(rdt::rstr_cfnDelRecord);
        if (!AskYesNo(question, TranslateAplText(rdt::rstr_ConfirmDelete))) return;
        TCommitScope commit(Session);
        RebateDeskExec(Session, Shema, "DEL_REBATEDESK_PER_PAR", {Variant(current)});
        commit.Commit();
        // With 0 no row is searched for, as the deleted one no longer exists.
        RefreshCorrections(0);
      });

  for (int kind = 0; kind < 4; ++kind) {
    TWinControl* page = kind < 2 ? tsInterval : tsPeriodic;
    const std::string name = Names[kind];
    oqValues[kind] = Designed<TOraQuery>(this, ("oq" + name).c_str());
    oqValues[kind]->SetSQLText(std::string("SELECT * FROM &SHEMA.") + Views[kind] +
                               " WHERE id_dtarif_period_param = :pID ORDER BY " + Orders[kind]);
    dsValues[kind] = Designed<TDataSource>(this, ("ds" + name).c_str());
    dsValues[kind]->SetDataSet(oqValues[kind]);
    grdValues[kind] = Designed<TDBGrid>(this, ("grd" + name).c_str(), page);
    grdValues[kind]->SetDataSource(dsValues[kind]);
    grdValues[kind]->ReadOnly = true;
    Designed<TDBNavigator>(this, ("nav" + name).c_str(), page)->SetDataSource(dsValues[kind]);
    // The lambdas below outlive this loop pass, so they take the query pointer, the index and the
    // code by value.
    TOraQuery* values = oqValues[kind];
    const std::string code = Kinds[kind];
    // Values count as part of their correction: either right 1 or right 2 allows adding, changing
    // and deleting them. Right 3 is asked for only when a whole correction is deleted.
    auto mayWrite = [this] { return Right(1) || Right(2); };
    actAddValue[kind] = action(
        "actAdd" + name, Captions[kind][0],
        [this, mayWrite, kind, values] {
          // Only weekday values have a ceiling: with 6 rows adding is still possible, with 7 it is
          // disabled. A weekday query that is not open does not block the action.
          return mayWrite() && Has(OraQuery1) && (kind != 2 || !values->Active() || values->RecordCount() < 7);
        },
        [this, kind, code, id] {
          double newId = 0;
          if (AddTimeCorrectionValue(Session, Shema, code, newId, id()) == mrOk) RefreshValues(kind, newId);
        });
    actEditValue[kind] = action(
        "actEdit" + name, Captions[kind][1], [mayWrite, values] { return mayWrite() && Has(values); },
        [this, kind, code, values, id] {
          auto field = [values](const char* Field) { return values->FieldByName(Field)->Value(); };
          const double valueId = values->FieldByName("ID_DTARIF_PERIOD_PARAM_VAL")->AsFloat();
          // The dialog takes weekday, end and begin in that order, and what a kind lacks is passed
          // as Null. A period (kind 1) gives Null, DATE_END, DATE_BEGIN; a date (kind 3) gives
          // Null, Null, PARAM_DATE, its single date travelling as the begin.
          const Variant weekday = kind == 2 ? field("DAY_OF_WEEK") : Variant::Null();
          const Variant end = kind == 0 ? field("TIME_END") : kind == 1 ? field("DATE_END") : Variant::Null();
          const Variant begin = kind == 0   ? field("TIME_BEGIN")
                                : kind == 1 ? field("DATE_BEGIN")
                                : kind == 3 ? field("PARAM_DATE")
                                            : Variant::Null();
          if (ChangeTimeCorrectionValue(Session, Shema, code, values->FieldByName("VAL")->AsFloat(), weekday, end,
                                        begin, valueId, id()) == mrOk)
            RefreshValues(kind, valueId);
        });
    actDelValue[kind] = action(
        "actDel" + name, Captions[kind][2], [mayWrite, values] { return mayWrite() && Has(values); },
        [this, kind, values] {
          if (!AskYesNo(TranslateAplText(rdt::rstr_cfnDelRecord), TranslateAplText(rdt::rstr_ConfirmDelete))) return;
          TCommitScope commit(Session);
          RebateDeskExec(Session, Shema, "DEL_REBATEDESK_PER_PAR_VAL",
                         {values->FieldByName("ID_DTARIF_PERIOD_PARAM_VAL")->Value()});
          commit.Commit();
          RefreshValues(kind, 0);
        });
    grdValues[kind]->OnDblClick = [this, kind](TObject*) {
      // The enabled state may be out of date at the moment of the click, so it is worked out
      // first; without the right or without a row the double click does nothing.
      actEditValue[kind]->Update();
      if (actEditValue[kind]->Enabled()) actEditValue[kind]->Execute();
    };
  }
}

void TfmDTarifPeriodParam::RegisterAccessFuncs() {
  TMainBaseForm::RegisterAccessFuncs();
  // The base class registers its functions first, so these three follow them in the list. Each
  // callback captures its own index and fills one slot of FRights.
  for (int right = 0; right < 3; ++right)
    FuncAccessList->Add([this, right](bool Enabled) { FRights[right] = Enabled; });
}

void TfmDTarifPeriodParam::FormCreate(TObject* Sender) {
  TMainBaseForm::FormCreate(Sender);
  Variant showFiltered;
  GetSetting(Shema, Name(), "ShowFiltered", showFiltered, "", skBoolean, false);
  // Only remembered here, because the query is not open yet; FormShow applies it.
  FShowFiltered = showFiltered.AsBoolean();
}

void TfmDTarifPeriodParam::FormDestroy(TObject* Sender) {
  // Written under the same form name and key that FormCreate reads.
  SetSetting(Shema, Name(), "ShowFiltered", "", MainFiltered);
  TMainBaseForm::FormDestroy(Sender);
}

void TfmDTarifPeriodParam::FormShow(TObject* Sender) {
  TMainBaseForm::FormShow(Sender);
  if (!OraQuery1->Active()) OraQuery1->Open();
  if (FShowFiltered) {
    if (grdCorrections->CanFocus()) SetActiveControl(grdCorrections);
    Filter();
  }
  pcValues->SetActivePage(tsInterval);
  // All four kinds are loaded here whichever page is in front, so every value grid starts with an
  // open query; later loads go page by page.
  for (int kind = 0; kind < 4; ++kind) LoadValues(kind);
  memDescription->SetText(Has(OraQuery1) ? OraQuery1->FieldByName("DESCRIPTION")->AsString() : std::string());
}

// Reopens one kind for the current correction. With no correction, -1 is bound instead of an ID,
// so the values of the previous one do not stay in the grid.
void TfmDTarifPeriodParam::LoadValues(int Kind) {
  TOraQuery* values = oqValues[Kind];
  values->DisableControls();
  values->Close();
  values->ParamByName("pID")->SetAsFloat(Has(OraQuery1) ? OraQuery1->FieldByName("ID_DTARIF_PERIOD_PARAM")->AsFloat()
                                                         : -1);
  values->Open();
  values->EnableControls();
}

void TfmDTarifPeriodParam::CorrectionChanged() {
  memDescription->SetText(Has(OraQuery1) ? OraQuery1->FieldByName("DESCRIPTION")->AsString() : std::string());
  // On the periodic page first is 2, so kinds 2 and 3 are loaded; otherwise it is 0, for kinds 0
  // and 1.
  const int first = pcValues->ActivePage() == tsPeriodic ? 2 : 0;
  LoadValues(first);
  LoadValues(first + 1);
}

// Pass the ID of the row to stand on, or 0 to take whatever row reopening gives. The closing
// CorrectionChanged brings the description and values in line with the row finally reached,
// without depending on scroll events during the reopening.
void TfmDTarifPeriodParam::RefreshCorrections(double ID) {
  OraQuery1->DisableControls();
  OraQuery1->Close();
  OraQuery1->Open();
  if (ID > 0) OraQuery1->Locate("ID_DTARIF_PERIOD_PARAM", Variant(ID));
  OraQuery1->EnableControls();
  CorrectionChanged();
}

// Reloads only the kind that was written. ID is that of the value to stand on, and 0 after a
// deletion skips the search.
void TfmDTarifPeriodParam::RefreshValues(int Kind, double ID) {
  LoadValues(Kind);
  if (ID > 0) oqValues[Kind]->Locate("ID_DTARIF_PERIOD_PARAM_VAL", Variant(ID));
}
