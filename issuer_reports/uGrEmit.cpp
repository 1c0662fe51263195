/*
 * Extends the name-and-description dialog with a firm and a check that the name is free, and wraps
 * it in two functions that run it modally. Each function creates the dialog, sets InitialName and
 * any old values, shows it, and reads the controls back only after OK. FormShow passes on the
 * session and schema before FormCloseQuery needs them for its database call.
 */
#include "uGrEmit.h"

#include "IssuerPickers.h"
#include "LangPack.h"
#include "SysUtils.h"
#include "uComFunctions.h"
#include "uOraFunctions.h"

TGroupEmit::TGroupEmit(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema)
    : TGroupTO(AOwner), Session(ASession), Shema(ASchema) {
  SetName("GroupEmit");
  SetCaption("Группы эмитентов");
  edNameLabel->SetCaption("Название");
  Memo1->MaxLength = 100;
  EditPanel1 = Designed<TEditPanel>(this, "EditPanel1", this);
  EditPanel1->SetCaption("Название фирмы");
  EditPanel1->OnClick = [this](TObject* Sender) { EditPanel1Click(Sender); };
  EditPanel1->OnDeleteClick = [this](TObject* Sender, bool& Handled) { EditPanel1DeleteClick(Sender, Handled); };
  PkgEmitent = Designed<TOraPackage>(this, "PkgEmitent");
  PkgEmitent->SetPackageName("OWNER.EMITENTGROUPPACK");
  OnCloseQuery = [this](TObject* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); };
}

void TGroupEmit::FormCreate(TObject* Sender) {
  TGroupTO::FormCreate(Sender);
  FirmID = -1;
}

void TGroupEmit::LoadCaptions() {
  TGroupTO::LoadCaptions();
  // What the operator types here is data, not a caption, so it is kept out of translation.
  ExcludeFromTranslation(edName);
  ExcludeFromTranslation(Memo1);
}

void TGroupEmit::FormShow(TObject* Sender) {
  TGroupTO::FormShow(Sender);
  fSetSession(this, Session);
  fSetShemaComponent(PkgEmitent, Shema);
  edNameLabel->SetCaption(TranslateAplText(rstrTitle));
}

void TGroupEmit::EditPanel1Click(TObject*) {
  TDBItemList list;
  // Offers the present firm as the picker's starting selection; with -1 the list starts empty.
  if (FirmID > 0) list.Add(TDBItem::CreateWithName(VarArrayOf({FirmID}), EditPanel1->Edit->Text()));
  // A cancelled picker or an empty choice keeps the firm as it was. Of several items the first
  // would count.
  if (!PickerLib::GetFirmFull(Session, Shema, list) || list.GetCount() == 0) return;
  FirmID = list.GetItem(0)->GetID();
  EditPanel1->Edit->SetText(list.GetItem(0)->Name);
}

void TGroupEmit::EditPanel1DeleteClick(TObject*, bool&) { FirmID = -1; }

void TGroupEmit::Refuse(const std::string& Text) {
  ShowMessageBox(TranslateAplText(Text), TranslateAplText(rstrWarning), mkConfirmation);
  if (edName->CanFocus()) edName->SetFocus();
}

// Only a close with OK under a changed name is checked.
void TGroupEmit::FormCloseQuery(TObject*, bool& CanClose) {
  // For a new group InitialName is empty, so an empty name passes this test; it is
  // TGroupTO::BitBtn1Click that holds it back.
  if (ModalResult != mrOk || edName->Text() == InitialName) return;
  // Trimming makes a name of blanks count as empty, which the OK button's own test lets through.
  const std::string name = Trim(edName->Text());
  if (name.empty()) {
    Refuse(rstr_MustFillFieldName);
    CanClose = false;
    return;
  }
  if (PkgEmitent->ExecProc("EMITENT_GROUP_EXIST", {Variant(name)}).AsInteger() == 1) {
    Refuse(rstr_GroupNameExists);
    CanClose = false;
  }
}

namespace {

// The dialog of one call: freed when the call returns, also on errors.
struct TDialogHolder {
  // Copying is ruled out because two holders would free the same form twice.
  explicit TDialogHolder(TGroupEmit* Form) : Form(Form) {}
  ~TDialogHolder() { Form->Free(); }
  TDialogHolder(const TDialogHolder&) = delete;
  TDialogHolder& operator=(const TDialogHolder&) = delete;
  TGroupEmit* operator->() const { return Form; }
  TGroupEmit* Form;
};

}  // namespace

bool NewEmitentGroup(TOraSession* Session, const std::string& Schema, std::string& Name, double& FirmID,
                     std::string& Description) {
  TDialogHolder dialog(CreateComponent<TGroupEmit>(Application, Session, Schema));
  dialog->InitialName.clear();
  if (dialog->ShowModal() != mrOk) return false;
  Name = dialog->edName->Text();
  FirmID = dialog->FirmID;
  Description = dialog->Memo1->Text();
  return true;
}

bool EditEmitentGroup(TOraSession* Session, const std::string& Schema, std::string& Name,
                      const std::string& FirmName, double& FirmID, std::string& Description) {
  TDialogHolder dialog(CreateComponent<TGroupEmit>(Application, Session, Schema));
  dialog->edName->SetText(Name);
  dialog->Memo1->SetText(Description);
  dialog->EditPanel1->Edit->SetText(FirmName);
  dialog->FirmID = FirmID;
  // Has to equal the text set above: OK without a change then skips the check, which would
  // otherwise find the group's own name as taken.
  dialog->InitialName = Name;
  if (dialog->ShowModal() != mrOk) return false;
  Name = dialog->edName->Text();
  FirmID = dialog->FirmID;
  Description = dialog->Memo1->Text();
  return true;
}
