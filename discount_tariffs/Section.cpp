/*
 * Edits the sections of one discount tariff in a modal window, each with its parameter, linked
 * services, intervals, contents, outlets, outlet groups, issuers and time correction. The
 * constructor builds the queries and actions; ShowTariffSections then sets the tariff, and
 * FormShow loads the list. Moving to another section runs SectionChanged, which reopens the
 * dependent queries through Reopen and the intervals through OpenValues. An action usually takes
 * the IDs it needs from the current rows, writes inside Write or through an edit dialog, and
 * reloads what it changed. The queries themselves write nothing back.
 */
#include "Section.h"

#include "Content_Edit.h"
#include "DB.h"
#include "DTarifParam_Val_Edit.h"
#include "DataSetViewer.h"
#include "LangPack.h"
#include "Param_Edit.h"
#include "PickerLib.h"
#include "Pickers.h"
#include "RebateDeskPickers.h"
#include "Section_Edit.h"
#include "SysUtils.h"
#include "uComFunctions.h"
#include "uItemID.h"
#include "uRebateDeskCalls.h"
#include "uRebateDeskTexts.h"
#include "uSectionScopeSelect.h"

namespace {

// Guards reads of the current row: a null, closed or empty data set gives false.
bool Has(TDataSet* DataSet) { return DataSet && DataSet->Active() && !DataSet->IsEmpty(); }

}  // namespace

// Only builds the window. The queries stay closed here, because TariffID is set after
// construction.
TfmSection::TfmSection(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema)
    : TBaseForm(AOwner, ASession, ASchema) {
  SetName("fmSection");
  auto query = [this](const char* Name, const std::string& Sql) {
    auto* q = Designed<TOraQuery>(this, Name);
    q->SetSQLText(Sql);
    // Posting an edited row runs this block, which does nothing, so an edit in the data set does
    // not reach the tables. Real changes go through the package calls.
    q->SQLUpdate().SetText("BEGIN\nNULL;\nEND;");
    return q;
  };
  // CAPTION puts the ID before the name: section 12 named "A" reads "[12]A".
  oqSections = query("oqSections", "SELECT S.*, '[' || CAST(S.ID_DTARIF_SECTION AS VARCHAR(16)) || ']' || S.NAME AS CAPTION"
                                   " FROM &SHEMA.V_REBATEDESK_SECTION S WHERE S.ID_DTARIF = :P_ID_DTARIF"
                                   " ORDER BY S.ID_DTARIF_SECTION");
  oqParam = query("oqParam", "SELECT * FROM &SHEMA.V_REBATEDESK_PARAM WHERE ID_DTARIF_PARAM = :ID_DTARIF_PARAM");
  oqServices = query("oqServices", "SELECT * FROM &SHEMA.V_DRZK_DTARIF_LINK_PARAM_SRV WHERE ID_DTARIF_PARAM = :ID_DTARIF_PARAM"
                                   " ORDER BY NAME_SERVICE");
  // Intervals without a service are stored with a Null SERVICE_ID. Both sides turn Null into -1,
  // because in SQL a comparison with Null never holds. The parameters carry the prefix P_, unlike
  // the names Reopen looks for, so this query must be opened by OpenValues.
  oqValues = query("oqValues", "SELECT * FROM &SHEMA.V_REBATEDESK_PARAM_VAL WHERE ID_DTARIF_PARAM = :P_ID_DTARIF_PARAM"
                               " AND NVL(SERVICE_ID, -1) = NVL(:P_SERVICE_ID, -1) ORDER BY MIN_VAL, MAX_VAL");
  oqItems = query("oqItems", "SELECT * FROM &SHEMA.V_REBATEDESK_ITEMS WHERE ID_DTARIF_SECTION = :ID_DTARIF_SECTION"
                             " ORDER BY ID_POS_EMITENT, ID_POS_FILIAL, ID_POS, ID_DTARIF_ITEMS");
  oqPOS = query("oqPOS", "SELECT * FROM &SHEMA.V_REBATEDESK_SECTION_POS WHERE ID_DTARIF_SECTION = :ID_DTARIF_SECTION"
                         " ORDER BY ID_POS_EMITENT, ID_POS_FILIAL, ID_POS");
  oqGroups = query("oqGroups", "SELECT * FROM &SHEMA.V_REBATEDESK_SECTION_GRPOS WHERE ID_DTARIF_SECTION = :ID_DTARIF_SECTION"
                               " ORDER BY ID");
  oqEmitents = query("oqEmitents", "SELECT * FROM &SHEMA.V_REBATEDESK_DFLT_POS_EMITENT"
                                   " WHERE ID_DTARIF_SECTION = :ID_DTARIF_SECTION ORDER BY ID_POS_EMITENT");
  oqSections->AfterScroll = [this](TDataSet*) { SectionChanged(); };
  dsSections = Designed<TDataSource>(this, "dsSections");
  dsSections->SetDataSet(oqSections);
  grdSections = Designed<TDBGrid>(this, "grdSections", this);
  grdSections->SetDataSource(dsSections);
  edpPeriodParam = Designed<TEditPanel>(this, "edpPeriodParam", this);
  edpPeriodParam->SetCaption("Поправка по времени");
  // The action is created further down. The lambda reads the member when the panel is clicked, by
  // which time it is set.
  edpPeriodParam->OnClick = [this](TObject*) { actSetPeriodParam->Execute(); };
  edpPeriodParam->OnDeleteClick = [this](TObject*, bool& Handled) {
    Handled = true;
    actUnsetPeriodParam->Execute();
  };
  edtSection = Designed<TEdit>(this, "edtSection", this);
  edtSection->OnChange = [this](TObject*) {
    // The text is taken as a section ID; text that is no number becomes 0. When a row is found the
    // cursor moves there, and AfterScroll reloads the details.
    if (oqSections->Active()) oqSections->Locate("ID_DTARIF_SECTION", Variant(StrToFloatDef(Trim(edtSection->Text()), 0)));
  };
  edtService = Designed<TEdit>(this, "edtService", this);
  edtService->OnChange = [this](TObject*) {
    // The services query has no scroll handler, so the intervals of the newly found service must
    // be opened here explicitly.
    if (oqServices->Active() && oqServices->Locate("ID_SERVICE", Variant(StrToFloatDef(Trim(edtService->Text()), 0))))
      OpenValues();
  };
  FPeriodParams = std::make_unique<TDBItemList>();

  alSection = Designed<TActionList>(this, "alSection");
  // These two read the row that is current at the moment of the call, so an action must call them
  // before it reopens the sections.
  auto section = [this]() { return oqSections->FieldByName("ID_DTARIF_SECTION")->Value(); };
  auto param = [this]() { return oqSections->FieldByName("ID_DTARIF_PARAM")->Value(); };
  auto isSection = [this] { return HasSection(); };
  auto hasParam = [this] { return HasParam(); };
  // True only with at least one interval loaded, so the actions enabled by it can read the current
  // row of oqValues.
  auto values = [this] { return HasSection() && Has(oqValues); };
  // Used after outlets or groups are deleted or cleared. Issuer and content actions reload just
  // their own list.
  auto refreshAll = [this] {
    for (TOraQuery* q : {oqPOS, oqGroups, oqEmitents, oqItems}) Reopen(q);
  };

  actAddSection = NewAction("actAddSection", "Добавить секцию", [this] { return oqSections->Active(); }, [this] {
    double id = 0;
    // AddSection hands back the new ID, and the refresh uses it to make the new section current.
    if (AddSection(Session, Shema, id, TariffID)) RefreshSections(Variant(id));
  });
  actEditSection = NewAction("actEditSection", "Изменить секцию", isSection, [this, section] {
    // Copied now, because RefreshSections closes the query before it looks for the row.
    const Variant id = section();
    if (RenameSection(Session, Shema, oqSections)) RefreshSections(id);
  });
  actDelSection = NewAction("actDelSection", "Удалить секцию", isSection, [this, section] {
    if (!Confirm("Удалить секцию?")) return;
    const Variant id = section();
    Write([&] { Pack("DEL_REBATEDESK_SECTION", {id}); });
    // The deleted row cannot be found again, so no ID is given and the cursor stays where opening
    // puts it.
    RefreshSections(Variant::Null());
  });
  // A section holds one parameter, so adding is enabled only while its ID_DTARIF_PARAM is Null.
  actAddParam = NewAction("actAddParam", "Добавить параметр", [this] { return HasSection() && !HasParam(); },
                          [this, section] {
                            const Variant id = section();
                            double newId = 0;
                            // The link lies in the section's row, so the sections are reopened;
                            // without that HasParam would still see Null.
                            if (AddSectionParam(Session, Shema, oqSections, newId)) RefreshSections(id);
                          });
  actEditParam = NewAction("actEditParam", "Изменить параметр", hasParam, [this] {
    // The section's row keeps the same parameter ID, so reloading the details is enough. It also
    // picks up a changed division flag before the intervals are opened.
    if (Has(oqParam) && ChangeParam(Session, Shema, oqParam)) SectionChanged();
  });
  actDelParam = NewAction("actDelParam", "Удалить параметр", hasParam, [this, section, param] {
    if (!Confirm(TranslateAplText(rdt::rstr_DelParam))) return;
    // Both IDs are taken before the write: the parameter for the deletion, the section to return
    // to it afterwards.
    const Variant id = section(), p = param();
    Write([&] { Pack("DEL_REBATEDESK_PARAM", {p}); });
    RefreshSections(id);
  });
  // Without division by service the values carry no service: Null, as the
  // tariff's own values are stored.
  actAddValue = NewAction("actAddValue", "Добавить значение",
                          [this] { return HasParam() && (!DivideByService() || Has(oqServices)); }, [this, param] {
                            double id = 0;
                            // With division by service the action needs a linked service, so
                            // ValueService gives that service's ID here; without division it gives
                            // Null.
                            if (AddParamValue(Session, Shema, ValueService(), id, CompType,
                                              oqParam->FieldByName("ESTIMATE_SUMPRICE")->AsInteger(), param().AsDouble())) {
                              // The list must be reopened before the search, since the new
                              // interval is not in the rows already loaded.
                              OpenValues();
                              oqValues->Locate("ID_DTARIF_PARAM_VAL", Variant(id));
                            }
                          });
  actEditValue = NewAction("actEditValue", "Изменить значение", values, [this] {
    double id = 0;
    // The dialog returns in id the interval to select, which is looked up after the list has been
    // read again.
    if (ChangeParamValue(Session, Shema, oqValues, id, CompType, oqParam->FieldByName("ESTIMATE_SUMPRICE")->AsInteger(),
                         ValueService())) {
      OpenValues();
      oqValues->Locate("ID_DTARIF_PARAM_VAL", Variant(id));
    }
  });
  actDelValue = NewAction("actDelValue", "Удалить значение", values, [this] {
    if (!Confirm(TranslateAplText(rdt::rstr_cnf_DelValueParamOfTariff))) return;
    const Variant id = oqValues->FieldByName("ID_DTARIF_PARAM_VAL")->Value();
    Write([&] { Pack("DEL_REBATEDESK_PARAM_VAL", {id}); });
    OpenValues();
  });
  actClearValues = NewAction("actClearValues", "Oчистить значения параметра тарифа", values, [this, param] {
    if (!Confirm(TranslateAplText(rdt::rstr_cnf_ClearValueParamOfTariff))) return;
    // With division by service only the current service's intervals are meant: for service 7 the
    // call gets the parameter and 7, without division the parameter and Null.
    const Variant p = param(), service = ValueService();
    Write([&] { Pack("CLEAR_REBATEDESK_PARAM_VAL", {p, service}); });
    OpenValues();
  });
  actCheckIntervals = NewAction("actCheckIntervals", "Проверка интервалов", values, [this] {
    TRebateDeskCall check(Session, Shema, "VALIDATE_REBATEDESK_PARAM_VAL");
    check.Set("P_ID_DTARIF_PARAM", oqValues->FieldByName("ID_DTARIF_PARAM")->Value());
    const Variant service = ValueService();
    // A Null service is sent as -1, the same stand for "no service" that oqValues uses.
    check.Set("P_SERVICE_ID", service.IsEmptyOrNull() ? Variant(-1) : service);
    // Opened as a query because the routine answers with rows: an empty result means the intervals
    // are correct, otherwise the rows found are shown.
    check.Proc()->Open();
    if (check.Proc()->IsEmpty())
      ShowMessageBox(TranslateAplText(rdt::rstr_IntervalCorrect) + ".", TranslateAplText(rdt::rstr_CheckingInterval),
                     mkNotification);
    else
      DialogKit::ShowDataSet(check.Proc(), TranslateAplText(rdt::rstr_IdleInterval));
  });
  actAddServices = NewAction("actAddServices", "Добавить услуги", hasParam, [this, param] {
    TDBItemList services;
    if (!PickerLib::GetServiceList1(Session, Shema, services)) return;
    const Variant p = param();
    for (const auto& item : services.Items()) {
      // Each service has its own transaction. One that fails is passed over and the rest stay: if
      // the second of three is refused, the first and third are still linked.
      try {
        Write([&] { Pack("INS_REBATEDESK_SERVICE", {p, Variant(item->GetID())}); });
      } catch (const Exception&) {
      }
      Reopen(oqServices);
    }
    // The reload may have changed the current service, and with division by service the intervals
    // depend on it.
    OpenValues();
  });
  actDelService = NewAction("actDelService", "Удалить услугу", [this] { return HasParam() && Has(oqServices); }, [this] {
    if (!Confirm(TranslateAplText(rdt::rstr_cfnDelRecord))) return;
    // What is deleted is the link between parameter and service, so its own ID is used and not
    // ID_SERVICE.
    const Variant link = oqServices->FieldByName("ID_PARAM_LINK")->Value();
    Write([&] { Pack("DEL_REBATEDESK_SERVICE", {link}); });
    Reopen(oqServices);
    OpenValues();
  });
  actClearServices = NewAction("actClearServices", "Удалить все услуги", [this] { return HasParam() && Has(oqServices); },
                               [this, param] {
                                 if (!Confirm(TranslateAplText(rdt::rstr_ClearServices))) return;
                                 const Variant p = param();
                                 // Removes the links of the whole parameter in one call, whichever
                                 // service is current.
                                 Write([&] { Pack("CLEAR_REBATEDESK_SERVICES", {p}); });
                                 Reopen(oqServices);
                                 OpenValues();
                               });
  actAddItem = NewAction("actAddItem", "Добавить содержание тарифа", isSection, [this, section] {
    if (AddSectionItem(Session, Shema, section().AsDouble())) Reopen(oqItems);
  });
  actEditItem = NewAction("actEditItem", "Изменить содержание тарифа", [this] { return HasSection() && Has(oqItems); },
                          [this] {
                            if (ChangeSectionItem(Session, Shema, oqItems)) Reopen(oqItems);
                          });
  actDelItem = NewAction("actDelItem", "Удалить содержание тарифа", [this] { return HasSection() && Has(oqItems); }, [this] {
    if (!Confirm("Удалить содержание секции?")) return;
    const Variant id = oqItems->FieldByName("ID_DTARIF_ITEMS")->Value();
    Write([&] { Pack("DEL_REBATEDESK_ITEMS", {id}); });
    Reopen(oqItems);
  });
  actClearItems = NewAction("actClearItems", "Удалить все содержание тарифа",
                            [this] { return HasSection() && Has(oqItems); }, [this, section] {
                              if (!Confirm("Удалить все содержание секции?")) return;
                              const Variant id = section();
                              Write([&] { Pack("CLEAR_REBATEDESK_ITEMS", {id}); });
                              Reopen(oqItems);
                            });
  // The insertions of outlets, groups and issuers are committed together.
  actAddPOS = NewAction("actAddPOS", "Добавить ТО", isSection, [this, section] {
    TDBItemList chosen;
    // A cancelled choice ends here, before any transaction is opened.
    if (!SelectPOSForSection(Session, Shema, chosen, TariffID)) return;
    const Variant id = section();
    Write([&] {
      for (const auto& item : chosen.Items()) {
        TRebateDeskCall call(Session, Shema, "INS_REBATEDESK_SECTION_POS");
        call.Set("P_ID_DTARIF_SECTION", id);
        call.Set("P_ID_DTARIF", TariffID);
        // An outlet is identified by three keys, and their order in the picked item is fixed:
        // issuer, branch, outlet. The selection must deliver them in that order.
        call.Set("P_ID_POS_EMITENT", item->Keys.GetElement(0));
        call.Set("P_ID_POS_FILIAL", item->Keys.GetElement(1));
        call.Set("P_ID_POS", item->Keys.GetElement(2));
        call.Exec();
      }
    });
    Reopen(oqPOS);
  });
  actDelPOS = NewAction("actDelPOS", "Удалить ТО", [this] { return HasSection() && Has(oqPOS); }, [this, refreshAll] {
    if (!Confirm("Удалить ТО из секции?")) return;
    // This is the ID of the outlet's row in the section, not of the outlet, so the outlet itself
    // is not what gets deleted.
    const Variant id = oqPOS->FieldByName("ID_DTARIF_SECTION_POS")->Value();
    Write([&] { Pack("DEL_REBATEDESK_SECTION_POS", {id}); });
    refreshAll();
  });
  actClearPOS = NewAction("actClearPOS", "Удалить все ТО", [this] { return HasSection() && Has(oqPOS); },
                          [this, section, refreshAll] {
                            if (!Confirm("Удалить все ТО из секции?")) return;
                            const Variant id = section();
                            Write([&] { Pack("CLEAR_REBATEDESK_SECTION_POS", {id}); });
                            refreshAll();
                          });
  actAddGroup = NewAction("actAddGroup", "Добавить группу ТО", isSection, [this, section] {
    TDBItemList chosen;
    if (!SelectPOSGroupsForSection(Session, Shema, chosen, TariffID)) return;
    const Variant id = section();
    // One scope spans the whole loop, so a group that fails takes back those inserted before it.
    Write([&] {
      for (const auto& item : chosen.Items()) {
        TRebateDeskCall call(Session, Shema, "INS_REBATEDESK_SECTION_GRPOS");
        call.Set("P_ID_DTARIF_SECTION", id);
        call.Set("P_ID_DTARIF", TariffID);
        // A group has a single key, unlike an outlet with its three.
        call.Set("P_ID", item->Keys.GetElement(0));
        call.Exec();
      }
    });
    Reopen(oqGroups);
  });
  actDelGroup = NewAction("actDelGroup", "Удалить группу ТО", [this] { return HasSection() && Has(oqGroups); },
                          [this, refreshAll] {
                            if (!Confirm("Удалить группу ТО из секции?")) return;
                            const Variant id = oqGroups->FieldByName("ID_DTARIF_SECTION_GRPOS")->Value();
                            Write([&] { Pack("DEL_REBATEDESK_SECTION_GRPOS", {id}); });
                            refreshAll();
                          });
  actClearGroups = NewAction("actClearGroups", "Удалить все группы ТО", [this] { return HasSection() && Has(oqGroups); },
                             [this, section, refreshAll] {
                               if (!Confirm("Удалить все группы ТО из секции?")) return;
                               const Variant id = section();
                               Write([&] { Pack("CLEAR_REBATEDESK_SECTION_GRPOS", {id}); });
                               refreshAll();
                             });
  actAddEmitent = NewAction("actAddEmitent", "Добавить эмитента ТО в секцию", isSection, [this, section] {
    TDBItemList chosen;
    if (!SelectEmitentsForSection(Session, Shema, chosen, TariffID)) return;
    const Variant id = section();
    Write([&] {
      for (const auto& item : chosen.Items()) {
        TRebateDeskCall call(Session, Shema, "INS_DTARIF_DEFAULT_POS_EMITENT");
        // The issuer is the first key here as well, but it goes into the section's own list of
        // issuers, apart from the outlets.
        call.Set("P_ID_POS_EMITENT", item->Keys.GetElement(0));
        call.Set("P_ID_DTARIF_SECTION", id);
        call.Set("P_ID_DTARIF", TariffID);
        call.Exec();
      }
    });
    Reopen(oqEmitents);
  });
  actDelEmitent = NewAction("actDelEmitent", "Удалить эмитента ТО из секции",
                            [this] { return HasSection() && Has(oqEmitents); }, [this] {
                              if (!Confirm("Удалить эмитента ТО из секции?")) return;
                              const Variant id = oqEmitents->FieldByName("ID_DEFAULT_POS_EMITENT")->Value();
                              Write([&] { Pack("DEL_DTARIF_DEFAULT_POS_EMITENT", {id}); });
                              Reopen(oqEmitents);
                            });
  actClearEmitents = NewAction("actClearEmitents", "Удалить всех эмитентов ТО из секции",
                               [this] { return HasSection() && Has(oqEmitents); }, [this, section] {
                                 if (!Confirm("Удалить всех эмитентов ТО из секции?")) return;
                                 const Variant id = section();
                                 Write([&] { Pack("CLEAR_DTARIF_DEFLT_POS_EMITENT", {id}); });
                                 Reopen(oqEmitents);
                               });
  actSetPeriodParam = NewAction("actSetPeriodParam", "Поправка по времени", isSection, [this, section] {
    const Variant id = section();
    // The list is kept between calls, so the previous choice must be emptied before picking;
    // otherwise it could be taken for the new one.
    FPeriodParams->Clear();
    // Only the first picked item counts. A cancelled or empty choice writes nothing and keeps the
    // stored correction.
    if (PickerLib::GetRebateDeskPerPar(Session, Shema, *FPeriodParams) && FPeriodParams->GetCount() > 0) {
      edpPeriodParam->Edit->SetText(FPeriodParams->GetItem(0)->Name);
      Write([&] { Pack("SET_REBATEDESK_SECT_PER_PAR", {id, Variant(FPeriodParams->GetItem(0)->GetID())}); });
    }
    // Runs after a cancelled choice too; SectionChanged then sets the panel's text from
    // PERIOD_PARAM_NAME in the reloaded row.
    RefreshSections(id);
  });
  actUnsetPeriodParam = NewAction("actUnsetPeriodParam", "Удалить поправку по времени", isSection, [this, section] {
    const Variant id = section();
    edpPeriodParam->Edit->SetText("");
    // The remembered choice goes together with the text, so the two do not disagree.
    FPeriodParams->Clear();
    Write([&] { Pack("UNSET_REBATEDESK_SECT_PER_PAR", {id}); });
    RefreshSections(id);
  });
}

// Defined where TDBItemList is a complete type, which the unique_ptr needs in order to delete it.
TfmSection::~TfmSection() = default;

// Enabled is asked again at every update of the action, so it must be cheap and must cope with
// closed queries. The hint doubles as the caption. The form owns the action, and the passed
// functions may therefore capture the form.
TAction* TfmSection::NewAction(const char* Name, const char* Hint, std::function<bool()> Enabled,
                               std::function<void()> Execute) {
  auto* action = Designed<TAction>(this, Name);
  action->SetActionList(alSection);
  action->SetHint(Hint);
  action->SetCaption(Hint);
  action->OnUpdate = [action, Enabled](TObject*) { action->SetEnabled(Enabled()); };
  action->OnExecute = [Execute](TObject*) { Execute(); };
  return action;
}

// An exception from Writes skips the commit, the scope rolls back as it is destroyed, and the
// exception goes on to the caller. The reload that follows a Write is then not reached.
void TfmSection::Write(const std::function<void()>& Writes) {
  TCommitScope commit(Session);
  Writes();
  commit.Commit();
}

// Does not commit, so a routine that changes data belongs inside Write.
Variant TfmSection::Pack(const std::string& Routine, const std::vector<Variant>& Args) {
  return RebateDeskExec(Session, Shema, Routine, Args);
}

bool TfmSection::Confirm(const std::string& Text) {
  return AskYesNo(TranslateAplText(Text), TranslateAplText(rstrConfirmation));
}

bool TfmSection::HasSection() const { return Has(oqSections); }
bool TfmSection::HasParam() const { return HasSection() && !oqSections->FieldByName("ID_DTARIF_PARAM")->IsNull(); }
// Reads the flag from oqParam, not from the section's row, so oqParam must be reopened before this
// is asked about a new section.
bool TfmSection::DivideByService() const {
  return HasParam() && Has(oqParam) && oqParam->FieldByName("DIVIDE_BY_SERVICE")->AsInteger() == 1;
}
// Null stands for two cases: the parameter does not divide by service, or it does but has no
// linked service yet.
Variant TfmSection::ValueService() const {
  if (!DivideByService() || !Has(oqServices)) return Variant::Null();
  return oqServices->FieldByName("ID_SERVICE")->Value();
}

// Closing comes first, so without a section the query stays closed and Has reports false for it.
// The parameters are filled by name where the query has them, which lets one method serve both the
// lists of a section and those of its parameter.
void TfmSection::Reopen(TOraQuery* Query) {
  Query->Close();
  if (!HasSection()) return;
  if (TOraParam* p = Query->FindParam("ID_DTARIF_SECTION")) p->SetValue(oqSections->FieldByName("ID_DTARIF_SECTION")->Value());
  // For a section without a parameter this is Null, which matches no row, so the query opens
  // empty.
  if (TOraParam* p = Query->FindParam("ID_DTARIF_PARAM")) p->SetValue(oqSections->FieldByName("ID_DTARIF_PARAM")->Value());
  Query->Open();
}

// The order matters: the intervals come last, because OpenValues needs the division flag from
// oqParam and the current row of oqServices.
void TfmSection::SectionChanged() {
  for (TOraQuery* q : {oqParam, oqServices, oqItems, oqPOS, oqGroups, oqEmitents}) Reopen(q);
  edpPeriodParam->Edit->SetText(HasSection() ? oqSections->FieldByName("PERIOD_PARAM_NAME")->AsString() : std::string());
  OpenValues();
}

// Leaves the list closed when the section has no parameter, which also disables the interval
// actions.
void TfmSection::OpenValues() {
  oqValues->Close();
  if (!HasParam()) return;
  oqValues->ParamByName("P_ID_DTARIF_PARAM")->SetValue(oqSections->FieldByName("ID_DTARIF_PARAM")->Value());
  const Variant service = ValueService();
  oqValues->ParamByName("P_SERVICE_ID")->SetValue(service.IsEmptyOrNull() ? Variant(-1) : service);
  oqValues->Open();
}

void TfmSection::RefreshSections(const Variant& SectionID) {
  oqSections->Close();
  oqSections->Open();
  if (!SectionID.IsEmptyOrNull()) oqSections->Locate("ID_DTARIF_SECTION", SectionID);
  // Called explicitly, so that the details are also emptied when the list has no rows, without
  // relying on a scroll event.
  SectionChanged();
}

// TariffID must be set before the window is shown, since it is read here and the first section
// list depends on it.
void TfmSection::FormShow(TObject* Sender) {
  TBaseForm::FormShow(Sender);
  oqSections->ParamByName("P_ID_DTARIF")->SetValue(Variant(TariffID));
  RefreshSections(Variant::Null());
}

// The tariff and its compensation type go in between construction and ShowModal, because FormShow
// and the interval dialogs read them. The call returns when the window closes, and the holder then
// releases it.
void ShowTariffSections(TOraSession* Session, const std::string& Schema, const std::string& TariffCaption,
                        const std::string& CompType, double TariffID) {
  TFormHolder<TfmSection> window(CreateComponent<TfmSection>(Application, Session, Schema));
  window->SetCaption("Секции тарифа скидки " + TariffCaption);
  window->TariffID = TariffID;
  window->CompType = CompType;
  window->ShowModal();
}
