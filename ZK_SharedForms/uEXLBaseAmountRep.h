// TEXLBaseAmountRep: the base of the client reports. Its items are clients;
// it fixes the template workbook, the client item with its header data, the
// client kind shown in the title and the names of the work procedure's
// parameters, so that a client report only declares its procedure, its
// output data set DS and its sheet.
#pragma once

#include <string>

#include "DBClient.h"
#include "EXLBaseMGComReport_ZK.h"

class TEXLBaseAmountRep : public TEXLBaseMGComReport_ZKDM {
  ZK_CLASS(TEXLBaseAmountRep, TEXLBaseMGComReport_ZKDM)

 public:
  TEXLBaseAmountRep(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                    int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  // The title with the client kind: " (private persons)" for 0, " (firms)" for 1.
  void SetTitle(const std::string& Value) override;
  // The inherited preparation, then DS made empty from its field
  // definitions and every client item counted into it.
  void Prepare() override;
  // A legend line the report writes itself: the field "SummaryDataInfo" + N.
  void SetSummaryDataInfo(const std::string& Text, int N);

  TClientDataSet* DS;  // the output rows; ProcessItemData fills it
  int Who = 0;  // 0 private persons, 1 firms, other values all clients; set by the factory
  std::string NameField;

 protected:
  // [ID, NAME, WHO, INN, ADRESS, DOGOVOR] named "[ID] " + the name field.
  std::unique_ptr<TDBItem> MakeItem(TDataSet* AMaster, TDataSet* ADataSet) override;
  // The period, the kind and the client's ID, each into the first of its
  // parameter names the work query has.
  void SetItemParams(TDBItem* Item) override;
};
