// QLXComponents_009: what its components share. The default texts by id
// (TQLXDefSources), the reference through which a window hands them to its
// components (TQLXSourcesReference, given to every control that has a
// SourceReference), the locale's date and time formats, and MenuOpen.
#pragma once

#include <map>
#include <string>

#include "Controls.h"

class TPopupMenu;

class TQLXDefSources : public TComponent {
  ZK_CLASS(TQLXDefSources, TComponent)

 public:
  using TComponent::TComponent;
  void SetText(int id, const std::string& text) { FTexts[id] = text; }
  // The text of an id; empty when none was set.
  std::string Text(int id) const;
  bool HasText(int id) const { return FTexts.count(id) != 0; }
  int Count() const { return static_cast<int>(FTexts.size()); }

 private:
  std::map<int, std::string> FTexts;
};

class TQLXSourcesReference : public TComponent {
  ZK_CLASS(TQLXSourcesReference, TComponent)

 public:
  using TComponent::TComponent;
  TQLXDefSources* DefSources() const { return FDefSources; }
  void SetDefSources(TQLXDefSources* sources);
  // The default text of an id, or `fallback` when there is none.
  std::string Text(int id, const std::string& fallback) const;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  TQLXDefSources* FDefSources = nullptr;
};

// A component of the package that takes its default texts from a reference
// (its published SourceReference).
class TQLXSourced {
 public:
  TQLXSourcesReference* SourceReference = nullptr;

 protected:
  ~TQLXSourced() = default;
  std::string SourceText(int id, const std::string& fallback) const {
    return SourceReference ? SourceReference->Text(id, fallback) : fallback;
  }
};

// The locale's formats in the picker notation ("dd.MM.yyyy", "H:mm:ss",
// both joined by a blank), made from the process's format settings.
std::string GetLocaleDateFormat();
std::string GetLocaleTimeFormat();
std::string GetLocaleDateTimeFormat();

// Opens the pop-up menu below the control.
void MenuOpen(TPopupMenu* menu, TControl* control);
