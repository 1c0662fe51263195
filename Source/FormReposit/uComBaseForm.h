// The common window base: one language and one look for every window.
//
// The window translates its visible texts through LangPack's language
// module at its first showing (when the user's language is not the source
// language), marks texts without a translation ("?") or translated to
// themselves ("!"), hands the QLXComponents controls their default texts
// and the date editors the locale's formats, and carries the developer's
// phrase tool (Ctrl+Shift+F12).
//
// Creation (see Forms.h): the constructor asks the language module for the
// translation flags and builds the designed content; FinishCreate applies
// the look (LoadImages, LoadCaptions) once every constructor has run;
// FormCreate prepares the controls. Descendants override the virtual
// handlers (FormCreate, FormShow, FormClose, FormDestroy) and call the
// inherited one.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ActnList.h"
#include "QLXSources.h"
#include "VariantForm.h"

class TLanguagesDM;

class TComBaseForm : public TVariantForm {
  ZK_CLASS(TComBaseForm, TVariantForm)

 public:
  explicit TComBaseForm(TComponent* AOwner);
  ~TComBaseForm() override;

  // Designed content.
  TQLXSourcesReference* QLXSourcesReference;
  TActionList* ActionList1;
  TAction* acDBGExist;

  // The schema of the translation database's tables dpr, dfm and package
  // lang_pack (a setting of the developer's tool).
  static std::string& TranslationSchema();

  static TLanguagesDM* GetLanguages();
  bool IsAplTranslation() const { return FAplTranslation; }
  bool IsRepTranslation() const { return FRepTranslation; }
  void DoAplTranslate(std::string& Text) const;
  std::string GetAplTranslation(const std::string& Text) const;
  void DoRepTranslate(std::string& Text) const;
  std::string GetRepTranslation(const std::string& Text) const;

  // Components whose texts code sets are kept out of the translation pass;
  // the list exists only while a pass is due.
  void ExcludeFromTranslation(TComponent* Component);
  // Whether the component is listed; a listed component leaves the list.
  bool IsExcludedFromTranslation(TComponent* Component);
  void ExcludeSelfFromTranslation() { KeepOwnCaption = true; }
  // The translation pass of the first showing.
  void TranslateForm();
  void ApplyLook();
  // The full file name of the module that holds the address (at most 260 characters).
  static std::string GetModulePath(const void* AddressInModule);

  bool Closing = false;
  bool KeepOwnCaption = false;
  // Extra phrases of the window for the developer's tool (between FormCreate and FormDestroy).
  TStringList* Phrases() const { return FPhrases.get(); }

  // Published handlers.
  virtual void FormCreate(TObject* Sender);
  virtual void FormShow(TObject* Sender);
  virtual void FormClose(TObject* Sender, TCloseAction& Action);
  virtual void FormDestroy(TObject* Sender);
  void acDBGExistExecute(TObject* Sender);

  void Notification(TComponent* component, TOperation operation) override;

 protected:
  virtual void AfterTranslate() {}
  virtual void LoadImages() {}
  virtual void LoadCaptions();
  void FinishCreate() override;
  void DoShow() override;

 private:
  void InitControls(TWinControl* Parent);
  void FillDefSources();
  std::vector<std::string> CollectPhrases() const;
  void SavePhrases(const std::vector<std::string>& Phrases);

  bool FAplTranslation = false;
  bool FRepTranslation = false;
  bool FTranslated = false;
  std::unique_ptr<std::vector<TComponent*>> FExcludedList;
  std::unique_ptr<TStringList> FPhrases;
  TQLXDefSources* FDefSources = nullptr;
};
