/*
 * Builds the card turnover report in three stages. CountItem runs the stored procedure for one
 * checked item and appends its rows to DS; exlMainBeforeBuild then sorts DS, sums it by service
 * and cuts the template down to the chosen mode; DoAfterBuild writes the sums into the finished
 * sheet. During the build exlMainSetCellValue keeps the tags of the totals in place and notes in
 * FFooters where each footer's block belongs. ByGroup, DetailByPOS and ShowTotal have to keep
 * their values through the whole run, since each stage reads them again.
 */
#include "uEXLCardTurnover.h"

#include <map>

#include "LangPack.h"
#include "SysUtils.h"

TEXLCardTurnover::TEXLCardTurnover(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                   TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBasePOSZKRepDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGetCardTurnover = new TOraStoredProc(this);
  ospGetCardTurnover->SetName("ospGetCardTurnover");
  ospGetCardTurnover->SetStoredProcName("OWNER.POS_BALANCE_PACK.GET_CARD_TURNOVER");

  // CountItem appends by position, so this order is also the order of its value list. The last
  // three fields get no value there.
  AddField(DS, "ID", ftInteger);
  AddField(DS, "SERVICE_NAME", ftString, 100);
  AddField(DS, "ID_POS", ftFloat);
  AddField(DS, "xxx", ftFloat);
  AddField(DS, "AMOUNT", ftFloat);
  AddField(DS, "SUMPRICE", ftFloat);
  AddField(DS, "GR_NUMBER", ftString, 100);
  AddField(DS, "POS_NAME", ftString, 200);
  AddField(DS, "ID_GROUP", ftInteger);
  AddField(DS, "GROUP_NAME", ftString, 160);
  AddField(DS, "id_emitent", ftInteger);
  AddField(DS, "ID_FILIAL", ftInteger);
  for (const char* name : {"BEFORE_SUMPRICE", "DISCONT"}) AddField(DS, name, ftFloat);
  AddField(DS, "EMITENT_NAME", ftString, 100);

  // Both total sets are filled by position as service number, name, amount and sum, so a field
  // added here needs a value in their AppendRecord calls too.
  DS_2 = new TClientDataSet(this);
  DS_2->SetName("DS_2");
  AddField(DS_2, "ID", ftInteger);
  AddField(DS_2, "SERVICE_NAME", ftString, 100);
  AddField(DS_2, "AMOUNT", ftFloat);
  AddField(DS_2, "SUMPRICE", ftFloat);
  DS_3 = new TClientDataSet(this);
  DS_3->SetName("DS_3");
  AddField(DS_3, "ID", ftInteger);
  AddField(DS_3, "SERVICE_NAME", ftString, 100);
  AddField(DS_3, "AMOUNT", ftFloat);
  AddField(DS_3, "SUMPRICE", ftFloat);

  exlMain = new TEXLReport(this);
  exlMain->SetName("exlMain");
  EXLReport = exlMain;
  exlMain->Bands().Add(xlrbtTitle, "A1:L7");
  // Level 1 is the outlet group, level 2 the outlet. The ranges are those of the uncut template;
  // exlMainBeforeBuild removes the level a mode doesn't use and sets new ranges where rows were
  // deleted.
  AddGroup(1, "A9:L9", "ID_GROUP", "A18:L22");
  AddGroup(2, "A11:L11", "POS_NAME", "A13:L17");
  exlMain->Bands().Add(xlrbtMasterData, "A12:L12");
  exlMain->Bands().Add(xlrbtSummary, "A23:L39");
  exlMain->OnBeforeBuild = [this](TEXLReport* s) { exlMainBeforeBuild(s); };
  exlMain->OnSetCellValue = [this](TEXLReportBand* b, int t, int o, int c, Variant& v) {
    exlMainSetCellValue(b, t, o, c, v);
  };
  exlMain->OnFormatCell = [this](TEXLReportBand*, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                                 int TemplateRow) {
    if (Col == 11 && VarToStr(Value) == "1" &&
        (TemplateRow == 12 || TemplateRow == 17 || TemplateRow == 22 || TemplateRow == 26))
      Sheet.Cells(Row, 9).SetNumberFormat(GetCostFormat());
  };
}

void TEXLCardTurnover::AfterCreate() {
  EXLReport = exlMain;
  TEXLBasePOSZKRepDM::AfterCreate();
  exlMain->SetTemplSheet("TurnOverCard");
  // The fields defined in the constructor become an open, empty set here; EmptyDataSet and
  // AppendRecord need this done first.
  DS_2->CreateDataSet();
  DS_3->CreateDataSet();
  FFooters.clear();
}

void TEXLCardTurnover::AddResFields() {
  TEXLBasePOSZKRepDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 3, 8, 9, 10, 11});
}

void TEXLCardTurnover::Prepare() {
  // Changed ahead of the base call, so that the base Prepare runs with the adjusted set.
  SummarySet.reset(2);
  SummarySet.set(5).set(6);
  TEXLBasePOSZKRepDM::Prepare();
}

// Keys[2] is the outlet's number or, with ByGroup, the group's, which is then stored as ID_GROUP.
// The outlet fields come from the procedure's rows, because a group's rows can belong to several
// outlets.
void TEXLCardTurnover::CountItem(TDBItem* Item) {
  TOraStoredProc* proc = ospGetCardTurnover;
  proc->Close();
  try {
    proc->ParamByName("P_EMITENT_ID")->SetAsFloat(Item->Keys[0].AsInteger());
    proc->ParamByName("P_FILIAL_ID")->SetAsFloat(Item->Keys[1].AsInteger());
    proc->ParamByName("P_POS_ID")->SetAsFloat(Item->Keys[2].AsInteger());
    proc->ParamByName("P_IS_WITH_POS")->SetAsFloat(DetailByPOS ? 1 : 0);
    proc->Open();
    auto f = [proc](const char* name) { return proc->FieldByName(name); };
    for (proc->First(); !proc->Eof(); proc->Next()) {
      // This text is also a key: the level 2 band groups by it, and DoAfterBuild matches footers
      // to totals by it. Numbers 1, 2 and 35 with the name Main give "[1, 2, 35] Main", so outlets
      // of the same name stay apart.
      const std::string posName = "[" + f("ID_EMITENT")->AsString() + ", " + f("ID_FILIAL")->AsString() + ", " +
                                  f("ID_POS")->AsString() + "] " + f("POS_NAME")->AsString();
      DS->AppendRecord({f("ID_SERVICE")->AsInteger(), f("SERVICE")->AsString(), f("ID_POS")->AsFloat(), 0.0,
                        f("AMOUNT")->AsFloat(), f("AFTER_SUMPRICE")->AsFloat(), f("CARDGRAFNUM")->AsString(), posName,
                        ByGroup ? Item->Keys[2].AsInteger() : 0, ByGroup ? Item->Name : std::string(),
                        Item->Keys[0].AsInteger(), Item->Keys[1].AsInteger()});
      if (f("ID_SERVICE")->AsInteger() == 1 && MainItemName.empty()) MainItemName = f("SERVICE")->AsString();
    }
    proc->Close();
  } catch (...) {
    // The cursor is closed on failure as well, and the exception goes on to the caller.
    proc->Close();
    throw;
  }
}

// The fields of the group bands come first, so that a group's records stand together and its
// header isn't repeated. Groups without outlet detail leave the outlet fields out, which brings a
// card's or service's rows from different outlets together. Sort only swaps the last two fields.
std::string TEXLCardTurnover::SortFields() const {
  const bool byService = Sort == 1;
  if (ByGroup && DetailByPOS)
    return byService ? "id_group;id_emitent;id_filial;id_pos;id;Gr_number" : "id_group;id_emitent;id_filial;id_pos;Gr_number;id";
  if (ByGroup) return byService ? "id_group;id;Gr_number" : "id_group;Gr_number;id";
  return byService ? "id_emitent;id_filial;id_pos;id;Gr_number" : "id_emitent;id_filial;id_pos;Gr_number;id";
}

void TEXLCardTurnover::exlMainBeforeBuild(TEXLReport*) {
  SetNumberFormat("I12", "", 1);
  SetNumberFormat("J12;J14;J17;J19;J22;J26;J27", "", 3);
  SetDictField("CAPTIONITOG", TranslateAplText(rstrSumOfService) + ":");
  SetDictField("CAPTIONITOGBYPOS", TranslateAplText(rstrSumOfServiceByPOS) + ":");
  SetDictField("CAPTIONITOGBYGRPOS", TranslateAplText(rstrSumOfServiceByGrPOS) + ":");
  // Sorted before the pass below, because FTotals takes its line order from the first record of
  // each key.
  DS->SetIndexFieldNames(SortFields());

  DS_2->EmptyDataSet();
  FTotals.clear();
  // Holds positions in FTotals, not pointers, as push_back may move the elements.
  std::map<std::pair<int, std::string>, size_t> lines;
  for (DS->First(); !DS->Eof(); DS->Next()) {
    const int service = DS->FieldByName("ID")->AsInteger();
    const double amount = DS->FieldByName("AMOUNT")->AsFloat(), sum = DS->FieldByName("SUMPRICE")->AsFloat();
    if (ShowTotal) {
      // DS_2 has one record per service for the whole report, whatever the outlet.
      if (DS_2->Locate("ID", service)) {
        DS_2->Edit();
        DS_2->FieldByName("AMOUNT")->SetAsFloat(DS_2->FieldByName("AMOUNT")->AsFloat() + amount);
        DS_2->FieldByName("SUMPRICE")->SetAsFloat(DS_2->FieldByName("SUMPRICE")->AsFloat() + sum);
        DS_2->Post();
      } else {
        DS_2->AppendRecord({service, DS->FieldByName("SERVICE_NAME")->AsString(), amount, sum});
      }
    }
    TTotal row{service, DS->FieldByName("SERVICE_NAME")->AsString(), amount, sum,
               DS->FieldByName("POS_NAME")->AsString(), DS->FieldByName("id_emitent")->AsInteger(),
               DS->FieldByName("ID_FILIAL")->AsInteger(), DS->FieldByName("ID_POS")->AsInteger(),
               DS->FieldByName("ID_GROUP")->AsInteger(), DS->FieldByName("GROUP_NAME")->AsString()};
    // One line per service and outlet (group), in the order of their first record.
    const auto [at, added] =
        lines.try_emplace({service, ByGroup ? IntToStr(row.Group) : row.PosName}, FTotals.size());
    // A known key keeps its old position. For amounts 10 and 15 of service 1 at one outlet, the
    // first record adds a line with 10 and the second raises it to 25.
    if (added) {
      FTotals.push_back(row);
    } else {
      FTotals[at->second].Amount += amount;
      FTotals[at->second].Sumprice += sum;
    }
  }
  DS->First();

  // The template rows whose tags wait for the build's end, by their place now.
  FKeptRows = {17, 22, 26};
  if (!ShowTotal) {
    // Rows 24 to 26 go, as each deletion moves the next row up to 24. This must precede the cut at
    // 15, after which the same rows would have other numbers.
    for (int k = 0; k < 3; ++k) DeleteRow(24);
    FKeptRows = {17, 22};
  }
  if (ByGroup) {
    // Rows 15 to 17 go and the rows below move up by three: 22 becomes 19 and 26 becomes 23, the
    // numbers FKeptRows gets below and DoAfterBuild asks for.
    for (int k = 0; k < 3; ++k) DeleteRow(15);
    GetBandByType(xlrbtGroupFooter, 2)->SetRange("A14:L14");
    GetBandByType(xlrbtGroupHeader, 1)->Footer()->SetRange("A15:L20");
    GetBandByType(xlrbtSummary, 1)->SetRange("A21:L37");
    FKeptRows = ShowTotal ? std::vector<int>{19, 23} : std::vector<int>{19};
    if (!DetailByPOS) DeleteGroup("GroupHeader2");
  } else {
    TEXLReportBand* groupHeader = GetBandByType(xlrbtGroupHeader, 1);
    // The footer is reached through its header, so it has to be deleted first.
    exlMain->Bands().Delete(groupHeader->Footer());
    exlMain->Bands().Delete(groupHeader);
  }
  // DoAfterBuild writes to each range listed here, so places noted by an earlier build must not
  // remain.
  FFooters.clear();
}

// The footer lines of the outlets (groups) note where their service totals
// go; the tags of those totals stay until the build is over.
void TEXLCardTurnover::exlMainSetCellValue(TEXLReportBand* Band, int TemplateRow, int OutputRow, int Col,
                                           Variant& Value) {
  for (int row : FKeptRows)
    if (TemplateRow == row && Col >= 8 && Col <= 11) {
      // The template's own cell content replaces the built value, which leaves the tag for
      // OutTotalDataSet.
      Value = XLValueToVariant(EXLReport->TemplateSheet().Value(TemplateRow, Col));
      return;
    }
  if (!Band || Band->BandType() != xlrbtGroupFooter || Value.IsEmptyOrNull()) return;
  const std::string text = VarToStr(Value);
  const std::string marker = TranslateAplText(ByGroup ? rrstrTotalGroup : rrstrTotalPOS);
  const size_t bracket = text.find('[');
  if (text.find(marker) == std::string::npos || bracket == std::string::npos) return;
  // The totals line is three rows below the caption: a caption in row 40 notes G43:I43 for an
  // outlet and H43:J43 for a group. Outlet ranges start one column further left because
  // DoAfterBuild deletes column E before filling them.
  const int row = OutputRow + 3;
  FFooters.emplace_back(text.substr(bracket), (ByGroup ? "H" : "G") + IntToStr(row) + (ByGroup ? ":J" : ":I") +
                                                  IntToStr(row));
}

void TEXLCardTurnover::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBasePOSZKRepDM::DoAfterBuild(Sender, Sheet, Row, Col);
  // K is cleared before E is deleted, since the deletion moves K to J.
  Sheet.Range("K:K").ClearContents();
  if (!ByGroup) Sheet.Range("E1").EntireColumn().Delete();
  if (ByGroup && !DetailByPOS) Sheet.Range("F:F").SetColumnWidth(0);
  // The footers' blocks and the report's one are filled by one edit of the
  // sheet, top to bottom: each block is given by its rows before the edit.
  std::map<std::string, std::vector<size_t>> byFooter;
  // Names are cut at the bracket just as in exlMainSetCellValue, so both sides give the same key.
  // Pushing the indexes in order keeps the sorted order inside a footer.
  for (size_t i = 0; i < FTotals.size(); ++i) {
    const std::string& name = ByGroup ? FTotals[i].GroupName : FTotals[i].PosName;
    const size_t bracket = name.find('[');
    byFooter[bracket == std::string::npos ? name : name.substr(bracket)].push_back(i);
  }
  BeginBlockFills();
  try {
    for (const auto& [key, range] : FFooters) {
      // DS_3 is reused for each footer; one without matching totals is filled from an empty set.
      DS_3->EmptyDataSet();
      if (auto mine = byFooter.find(key); mine != byFooter.end())
        for (size_t i : mine->second) {
          const TTotal& t = FTotals[i];
          DS_3->AppendRecord({t.Service, t.ServiceName, t.Amount, t.Sumprice});
        }
      OutTotalDataSet(DS_3, range, false);
    }
    if (ShowTotal) {
      // The template row of the report's totals after the cuts; a result below 1 skips the fill.
      const int row = GetRowInReport(ByGroup ? 23 : 26, GetBandByType(xlrbtSummary, 1));
      if (row >= 1)
        OutTotalDataSet(DS_2, (ByGroup ? "H" : "G") + IntToStr(row) + (ByGroup ? ":J" : ":I") + IntToStr(row), false);
    }
  } catch (...) {
    // A started series of fills ends in either CancelBlockFills or EndBlockFills, also when a fill
    // throws.
    CancelBlockFills();
    throw;
  }
  EndBlockFills();
}
