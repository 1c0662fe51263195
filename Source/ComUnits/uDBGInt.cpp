/*
 * Forwards debug-option calls to entries looked up by name in a library that is loaded on first
 * use. Each public call goes through FindEntry, which loads the library if needed, so callers need
 * no set-up and get false or no effect when the library or entry is absent.
 */
#include "uDBGInt.h"

#include <string>

#include "DBG.h"
#include "LangPack.h"
#include "Windows.h"

namespace {

const char* const kLibraryName = "DBG.dll";
const TProcRegistry* GLibrary = nullptr;

enum class TEntryKind { Function, Procedure };

// The entry of that name in the loaded library; nullptr when the library is
// not there (silently) or lacks the entry (with a message).
template <class F>
F* FindEntry(const std::string& name, TEntryKind kind) {
  if (!LoadDBGLibrary()) return nullptr;
  // F must match the entry's real signature, as the entry is called through it; kind only selects
  // the message text.
  F* entry = GLibrary->Find<F>(name);
  if (!entry) {
    std::string missing = TranslateAplText(kind == TEntryKind::Function ? rstr_msg_NorFoundFunction
                                                                        : rstr_msg_NorFoundProcedure);
    MessageBox(nullptr, "uDBGInt: " + missing + " " + kLibraryName + ": \"" + name + "\".", "",
               MB_OK);
  }
  return entry;
}

bool AskFunction(const std::string& name) {
  auto* entry = FindEntry<bool()>(name, TEntryKind::Function);
  return entry && entry();
}

void CallSetter(const std::string& name, bool value) {
  if (auto* entry = FindEntry<void(bool)>(name, TEntryKind::Procedure)) entry(value);
}

}  // namespace

bool LoadDBGLibrary() {
  // Only a successful load is remembered, so after a failure the next call tries again.
  if (!GLibrary) GLibrary = DBG::LoadLibrary(kLibraryName);
  return GLibrary != nullptr;
}

bool CnfDebugOptionsExt(int& answer) {
  auto* entry = FindEntry<bool(int*)>("_CnfDebugOptionsExt", TEntryKind::Function);
  // Without the entry the result is false and answer keeps the caller's value.
  return entry && entry(&answer);
}

bool DbgIsEnable() { return AskFunction("_DbgIsEnable"); }
bool DbgIsBeforeReport() { return AskFunction("_DbgIsBeforeReport"); }
void SetDbgIsEnable(bool value) { CallSetter("_SetDbgIsEnable", value); }
void SetDbgIsBeforeReport(bool value) { CallSetter("_SetDbgIsBeforeReport", value); }
