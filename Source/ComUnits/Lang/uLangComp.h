// Translation of form texts: walks a window's components, finds every text
// the operator can see (captions, hints, texts, list items, menu and action
// texts, field labels), cuts each text into phrases, hands each phrase to a
// text handler and writes the results back.
//
// It knows no language itself: the window base gives it the handler that
// translates a phrase and the handler that says which components to skip.
// Each component is served by a text extension chosen by its class; the
// extensions of controls hook the control's window procedure, so that a text
// sent to the control again passes through the handler too.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes.h"
#include "Controls.h"

class TLang;
class TLangItem;

using TStrList = std::vector<std::string>;

// How one phrase was cut before it went to the handler, to put it together again.
struct TTextDfnInfo {
  int AmpPos = 0;         // character position (1-based) of a removed "&"; 0 = none
  std::string Leading;    // characters below 33 cut off the front
  std::string Trailing;   // and off the end
  bool Skip = false;      // the phrase is not translated
};

// Processing flags of an item.
constexpr int lfLines = 1;          // a text of several lines: each line alone
constexpr int lfPhrases = 2;        // a line is cut into phrases at " | "
constexpr int lfEmptyComment = 4;   // a phrase beginning with "//" is emptied
constexpr int lfRawComment = 8;     // a phrase beginning with "//" loses it and stays untranslated
constexpr int lfReserved = 16;      // carried by every item, no rule of its own
constexpr int lfAccelerator = 32;   // the first "&" in the first 10 characters of the
                                    // first phrase is taken out for the handler
constexpr int lfInitial = lfRawComment | lfReserved | lfAccelerator;

// Walk modes of TLang::AddComponents.
constexpr int lmOwned = 1;      // the components it owns
constexpr int lmContained = 2;  // its controls, menu items, actions or fields
constexpr int lmNotSelf = 4;    // leave out the component itself

// The handlers.
using TLangTextEvent = std::function<void(TLang* Lang, TLangItem* Item, std::string& Text)>;
using TLangSkipEvent = std::function<void(TComponent* Component, bool& Skip, int Flags)>;
using TLangItemEvent = std::function<void(TLang* Lang, TLangItem* Item)>;

// ---------------------------------------------------------------------------
// Text extensions

class TComponentExt : public TObject {
  ZK_CLASS(TComponentExt, TObject)

 public:
  explicit TComponentExt(TComponent* Component);
  // Whether a component of this extension's classes has texts to offer.
  static bool CanHandle(TComponent* Component);
  // Runs once the extension is fully made (the virtual part of its creation).
  virtual void AfterConstruction() {}
  virtual std::string GetText() const { return ""; }
  virtual void ApplyTexts() = 0;
  // The item's processing flags as this extension wants them.
  virtual int ItemFlags(int Flags) const { return Flags; }
  // The component is being freed: forget it.
  virtual void Detach() { FComponent = nullptr; }

  TComponent* Component() const { return FComponent; }
  int Tag() const { return FTag; }  // the component's Tag when the extension was made
  bool HasHint() const { return FHasHint; }
  bool HasCaption() const { return FHasCaption; }
  bool HasText() const { return FHasText; }

  bool TextControl = false;  // the hook may stay active after the pass
  bool HookActive = false;   // the hook passes texts through the handler
  bool PassThrough = false;  // the hook hands every message on untouched
  std::function<void(std::string& Text)> OnProcessText;  // the item's processing

 protected:
  // Passes a text through the item's processing and writes it back with the
  // setter when it changed.
  void ApplyText(const std::string& Text, const std::function<void(const std::string&)>& Setter);
  void ProcessText(std::string& Text) const;

 private:
  TComponent* FComponent;
  int FTag;
  bool FHasHint, FHasCaption, FHasText;
};

class TFieldExt : public TComponentExt {
  ZK_CLASS(TFieldExt, TComponentExt)

 public:
  using TComponentExt::TComponentExt;
  static bool CanHandle(TComponent*) { return true; }
  void ApplyTexts() override;
};

class TMenuItemExt : public TComponentExt {
  ZK_CLASS(TMenuItemExt, TComponentExt)

 public:
  using TComponentExt::TComponentExt;
  static bool CanHandle(TComponent*) { return true; }
  void ApplyTexts() override;
};

class TCustomActionExt : public TComponentExt {
  ZK_CLASS(TCustomActionExt, TComponentExt)

 public:
  using TComponentExt::TComponentExt;
  static bool CanHandle(TComponent*) { return true; }
  void ApplyTexts() override;
};

// A control's extension: its window procedure is replaced by the
// extension's own while the extension lives.
class TConrolExt : public TComponentExt {
  ZK_CLASS(TConrolExt, TComponentExt)

 public:
  explicit TConrolExt(TComponent* Component);  // asserts a TControl
  ~TConrolExt() override;
  void ApplyTexts() override;
  void Detach() override;

  TControl* Control() const { return static_cast<TControl*>(Component()); }

 protected:
  // Messages reach it unless PassThrough is set; here they go on unchanged.
  virtual void WndProc(TMessage& Message);
  void CallOldProc(TMessage& Message) { FOldWndProc(Message); }
  // Passes the message on with its text (LParam) processed.
  void ProcessTextMessage(TMessage& Message);
  void RemoveHook();

 private:
  TWndMethod FOldWndProc;
  bool FHooked = false;
};

// A control with a text: the text is sent to the control again so that it
// passes the hook; texts the control receives while the hook is active pass
// the handler.
class TConrolTxtExt : public TConrolExt {
  ZK_CLASS(TConrolTxtExt, TConrolExt)

 public:
  using TConrolExt::TConrolExt;
  static bool CanHandle(TComponent* Component);
  void AfterConstruction() override;
  virtual bool HasControlText() const { return HasCaption() || HasText(); }
  std::string GetText() const override;
  void ApplyTexts() override;

 protected:
  void WndProc(TMessage& Message) override;
};

class TCustomMemoExt : public TConrolTxtExt {
  ZK_CLASS(TCustomMemoExt, TConrolTxtExt)

 public:
  using TConrolTxtExt::TConrolTxtExt;
  bool HasControlText() const override;
  int ItemFlags(int Flags) const override;
};

class TCustomEditExt : public TConrolTxtExt {
  ZK_CLASS(TCustomEditExt, TConrolTxtExt)

 public:
  using TConrolTxtExt::TConrolTxtExt;
  void AfterConstruction() override;
  int ItemFlags(int Flags) const override { return Flags & ~lfAccelerator; }
};

class TCustomComboBoxExt : public TConrolTxtExt {
  ZK_CLASS(TCustomComboBoxExt, TConrolTxtExt)

 public:
  using TConrolTxtExt::TConrolTxtExt;
  int ItemFlags(int Flags) const override { return Flags & ~lfAccelerator; }
  void ApplyTexts() override;

 protected:
  void WndProc(TMessage& Message) override;
};

class TCustomListBoxExt : public TConrolExt {
  ZK_CLASS(TCustomListBoxExt, TConrolExt)

 public:
  using TConrolExt::TConrolExt;
  void ApplyTexts() override;

 protected:
  void WndProc(TMessage& Message) override;
};

class TCustomLabelExt : public TConrolTxtExt {
  ZK_CLASS(TCustomLabelExt, TConrolTxtExt)

 public:
  using TConrolTxtExt::TConrolTxtExt;
  int ItemFlags(int Flags) const override { return Flags | lfPhrases; }
};

class TButtonControlExt : public TConrolTxtExt {
  ZK_CLASS(TButtonControlExt, TConrolTxtExt)

 public:
  using TConrolTxtExt::TConrolTxtExt;
};

// ---------------------------------------------------------------------------
// TLang and its items

class TLangItem : public TCollectionItem {
  ZK_CLASS(TLangItem, TCollectionItem)

 public:
  TLangItem(TLang* Lang, std::unique_ptr<TComponentExt> Ext);
  ~TLangItem() override;

  TLang* Lang() const { return FLang; }
  TComponentExt* Ext() const { return FExt.get(); }
  int Flags = lfInitial;

  // Cuts a text into lines and phrases, passes them to the text handler and
  // puts the text together again (unchanged when the pass only collects).
  void ProcessText(std::string& Text);

 private:
  void ProcessPhrase(std::string& Phrase, bool First);

  TLang* FLang;
  std::unique_ptr<TComponentExt> FExt;
};

class TLang : public TCollection {
  ZK_CLASS(TLang, TCollection)

 public:
  TLang();
  ~TLang() override;

  TLangTextEvent OnText;        // translates one phrase in place
  TLangSkipEvent OnSkip;        // says which components to leave out
  TLangItemEvent OnItemApplied; // after an item's texts were written back
  bool KeepHooks = false;       // controls keep their active hooks after the pass
  bool DuplicatesAllowed = false;
  bool CollectOnly = false;     // texts go to the handler but are not written back

  // Walks the component by Mode (lmOwned, lmContained, lmNotSelf) and adds
  // an item for every component with texts, leaving out the components in
  // ExcludeList, those the skip handler names, and everything below them.
  void AddComponents(TComponent* Component, const std::vector<TComponent*>& ExcludeList, int Mode);
  // A new item for the component, or nullptr when it has no texts to offer
  // (or already has an item and duplicates are not allowed).
  TLangItem* AddComponent(TComponent* Component);
  // Writes every item's texts back, each with its hook active.
  void UpdateTexts();
  int IndexOfComponent(const TComponent* Component) const;

  TLangItem* Items(int Index) const { return static_cast<TLangItem*>(TCollection::Items(Index)); }

 private:
  class TFreeWatcher;
  bool IsLeftOut(TComponent* Component, const std::vector<TComponent*>& ExcludeList, int Mode);
  bool WasLeftOut(const TComponent* Component, const std::vector<TComponent*>& ExcludeList) const;
  bool ContainerLeftOut(TComponent* Component, const std::vector<TComponent*>& ExcludeList) const;
  void ComponentFreed(TComponent* Component);

  std::vector<const TComponent*> FLeftOut;
  std::unique_ptr<TFreeWatcher> FWatcher;
};
