/*
 * Walks the components directly under an owner and treats each by its run-time class. Session and
 * schema are separate passes that share no state. In the schema pass fSetShema hands each
 * component to fSetShemaComponent, which sends queries to BindQuery and stored procedures to
 * BindStoredProc, and renames packages itself. Both kinds of rename go through fSetShemaName.
 */
#include "uOraFunctions.h"

#include "Ora.h"
#include "SysUtils.h"
#include "uComFunctions.h"

namespace {

void BindQuery(TOraDataSet* Query, const std::string& Schema) {
  try {
    Query->MacroByName("Shema")->SetValue(Schema);
  } catch (const Exception& E) {
    // The exception ends here, so fSetShema carries on with the next component.
    ShowMessageKind("Component: " + Query->Name() + ":\r\n" + Trim(E.Message()), mkError);
  }
}

// Renaming prepares the procedure anew; the parameters it had (values set
// at design time or before the binding) are carried over. A procedure
// designed without parameters keeps those of the routine's signature.
void BindStoredProc(TOraStoredProc* Proc, const std::string& Schema) {
  std::string name = Proc->StoredProcName();
  // A name without a dot raises before the try block below, so it reaches the caller instead of
  // ending in the message box.
  fSetShemaName(name, Schema);
  if (name == Proc->StoredProcName()) return;
  const TOraParams saved = Proc->Params();
  try {
    Proc->SetStoredProcName(name);
    Proc->PrepareSQL();
    if (saved.Count() > 0) {
      Proc->Params().Assign(saved);
      Proc->Params().AssignValues(saved);
    }
  } catch (const Exception& E) {
    Proc->Params().Assign(saved);  // a failed preparation loses no value
    ShowMessageBox(Proc->Name() + ": " + Trim(E.Message()), "Conversion  of parameters", mkError);
  }
}

}  // namespace

void fSetShemaName(std::string& Name, const std::string& Schema) {
  const size_t dot = Name.find('.');
  if (dot == std::string::npos)
    throw Exception("uOraFunctions.fSetShemaName: Symbol \".\" is not found in \"" + Name + "\"");
  // Only the first dot counts, and substr keeps it: with Schema "NEW", "OLD.PACK.PROC" becomes
  // "NEW" + ".PACK.PROC".
  Name = Schema + Name.substr(dot);
}

void fSetSession(TComponent* Owner, TOraSession* Session) {
  for (int i = 0; i < Owner->ComponentCount(); ++i) {
    TComponent* c = Owner->Components(i);
    if (auto* dataSet = dynamic_cast<TOraDataSet*>(c)) dataSet->SetSession(Session);
    else if (auto* package = dynamic_cast<TOraPackage*>(c)) package->SetSession(Session);
    else if (auto* handler = dynamic_cast<TOraErrorHandler*>(c)) handler->SetSession(Session);
  }
}

void fSetShemaComponent(TComponent* Component, const std::string& Schema) {
  if (Component->Tag != 0) return;
  if (Component->Is<TOraQuery>() || Component->Is<TSmartQuery>()) {
    BindQuery(static_cast<TOraDataSet*>(Component), Schema);
  } else if (auto* package = dynamic_cast<TOraPackage*>(Component)) {
    std::string name = package->PackageName();
    fSetShemaName(name, Schema);
    package->SetPackageName(name);
  } else if (auto* proc = dynamic_cast<TOraStoredProc*>(Component)) {
    BindStoredProc(proc, Schema);
  }
}

void fSetShema(TComponent* Owner, const std::string& Schema) {
  if (Schema.empty()) {
    ShowMessageKind("uOraFunctions.fSetShema: \r\nSchema is not define", mkError);
    return;
  }
  for (int i = 0; i < Owner->ComponentCount(); ++i) {
    TComponent* c = Owner->Components(i);
    try {
      fSetShemaComponent(c, Schema);
    } catch (Exception& E) {
      // The catch takes a non-const reference, so the bare throw passes on the same object, its
      // class unchanged, with the longer text.
      E.SetMessage(c->Name() + ": " + E.Message());
      throw;
    }
  }
}
