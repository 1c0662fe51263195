// TEXLBaseDRZKPaybleRep: the base of the invoice reports. One item per
// checked client or invoice of the invoicing window, keyed (CLIENT_ID,
// CLIENT_STATUS, CLIENT_NAME, PAYABLE_ID, E_MAIL) and named by the row's
// "[id] name"; the output rows go into DS; the workbook is
// payable_account.xlsx.
#pragma once

#include <memory>
#include <string>

#include "DBClient.h"
#include "EXLBaseMGComReport_ZK.h"

class TEXLBaseDRZKPaybleRep : public TEXLBaseMGComReport_ZKDM {
  ZK_CLASS(TEXLBaseDRZKPaybleRep, TEXLBaseMGComReport_ZKDM)

 public:
  TEXLBaseDRZKPaybleRep(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                        int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  // The inherited preparation, then DS made empty and every item counted.
  void Prepare() override;

  TClientDataSet* DS;
  bool IsClientGroup = false;  // the rows are members of client groups

  // A field of DS.
  TField* AddDSField(const std::string& Name, TFieldType Type, int Size = 0);

 protected:
  std::unique_ptr<TDBItem> MakeItem(TDataSet* AMaster, TDataSet* ADataSet) override;
  // Client and status always; the invoice only for an item that names one,
  // else none (all the client's invoices).
  void SetItemParams(TDBItem* Item) override;
};
