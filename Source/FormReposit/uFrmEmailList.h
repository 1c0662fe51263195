// TFrmEmailList and EditEMailList: editing a field that holds several
// e-mail addresses as one comma-separated text of limited length (the
// E_MAIL field of outlets and outlet groups).
#pragma once

#include <memory>
#include <string>

#include "ActnList.h"
#include "Graphics.h"
#include "StdCtrls.h"
#include "uDesignForm.h"
#include "uFrmEditEMailItems.h"

// True when the operator confirmed with OK and the list changed; Addresses
// then holds the new comma text.
bool EditEMailList(std::string& Addresses, const std::string& OwnerName, int MaxLength);

class TFrmEmailList : public TDesignForm {
  ZK_CLASS(TFrmEmailList, TDesignForm)

 public:
  explicit TFrmEmailList(TComponent* AOwner);

  // Designed content.
  TStaticText* StaticText1;
  TListBox* lstbxEmailList;
  TPanel* pnlAction;
  TBitBtn* btbtnAdd;
  TBitBtn* btbtnEdt;
  TBitBtn* btbtnDel;
  TBitBtn* btbtnClear;
  TActionList* ActionList2;
  TAction* actAddAddr;
  TAction* actEditAddr;
  TAction* actDel;
  TAction* actClear;
  TImageList* ImageList1;

  int MaxLength = 0;
  void SetInitialAddresses(const std::string& CommaText);
  // The list's addresses as comma text.
  std::string GetAddresses() const;
  TFrmEditEMailItems* AddressDialog() const { return FAddressDialog; }
  bool Full() const { return FFull; }

  // Room for one more address: MaxLength less the comma text (and its comma), never below 0.
  int GetDiffSize() const;
  // Selects the address's line; False when the list does not hold it.
  bool SelectAddress(const std::string& Address);
  void DeleteSelected();

  // Published handlers.
  void FormCreate(TObject* Sender) override;
  void FormShow(TObject* Sender) override;
  void ActionList1Update(TObject* Sender);
  void actAddAddrExecute(TObject* Sender);
  void actEditAddrExecute(TObject* Sender);
  void actDelExecute(TObject* Sender);
  void actClearExecute(TObject* Sender);
  void lstbxEmailListDblClick(TObject* Sender);
  // Dragging is accepted only over an existing line; dropping exchanges
  // the selected line with the line under the drop point.
  bool lstbxEmailListDragOver(int Y) const;
  void lstbxEmailListEndDrag(int Y);

 protected:
  void LoadCaptions() override;

 private:
  int LineAt(int Y) const;
  // The address dialog's answer, cleaned; False when cancelled.
  bool AskAddress(std::string& Address, bool Adding, int Room);

  TFrmEditEMailItems* FAddressDialog = nullptr;
  TStringList FInitial;
  bool FFull = false;
};
