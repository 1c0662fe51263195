/*
 * Runs a package's routines and reads its variables on the connection of its own session, or of
 * the default one when none is set, and passes caught errors to RaiseOraError with the method's
 * name.
 */
#include "OraPackage.h"

void TOraPackage::SetSession(TOraSession* session) {
  if (session == FSession) return;
  // The old session must drop this client before the pointer changes; the destructor passes
  // nullptr here, so no session keeps a deleted package.
  if (FSession) FSession->RemoveClient(this);
  FSession = session;
  if (FSession) FSession->AddClient(this);
}

IDBConnection& TOraPackage::Connection() {
  TOraSession* session = FSession ? FSession : DefaultSession();
  if (!session) throw EOraError("No session");
  return session->Connection();
}

void TOraPackage::Fail(const std::string& method, const Exception& error) const {
  RaiseOraError(FSession ? FSession : DefaultSession(), *this, method, error);
}

Variant TOraPackage::ExecProc(const std::string& name, const std::vector<Variant>& args) {
  try {
    TDBCallResult result = Connection().CallRoutinePositional(FPackageName + "." + name, args);
    return result.HasValue("RESULT") ? result.Value("RESULT") : Variant::Null();
  } catch (const Exception& e) {
    Fail("ExecProc", e);
  }
}

TOraPackageVariable TOraPackage::VariableByName(const std::string& name) {
  try {
    return TOraPackageVariable(Connection().PackageVariable(FPackageName, name));
  } catch (const Exception& e) {
    Fail("VariableByName", e);
  }
}
