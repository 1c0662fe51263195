/*
 * Runs the lock and counter requests as routines of one database package, all through Call, which
 * decides when the work is committed. The constructor binds that package either to a second
 * connection or to the caller's own session, and this choice settles which of the two paths in
 * Call is taken.
 */
#include "uClientLocks.h"

#include "uOraFunctions.h"

TClientLocks::TClientLocks(TOraSession* Session, const std::string& Schema) : FMain(Session) {
  FPackage = std::make_unique<TOraPackage>(nullptr);
  FPackage->SetPackageName("OWNER.PCK_DRZK_PBL_MAIN");
  fSetShemaComponent(FPackage.get(), Schema);
  TOraSession* session = FMain;
  if (FMain && FMain->Connection().DriverName() != "sqlite") {
    FOwn = std::make_unique<TOraSession>(nullptr);
    FOwn->SetConnectString(FMain->ConnectString());
    FOwn->SetUsername(FMain->Username());
    FOwn->Connect();
    session = FOwn.get();
  }
  FPackage->SetSession(session);
}

TClientLocks::~TClientLocks() {
  // The package was given this connection as its session, so it goes before the connection it
  // points to.
  FPackage.reset();
  FOwn.reset();
}

Variant TClientLocks::Call(const std::string& Routine, const std::vector<Variant>& Args) {
  if (FOwn) {
    try {
      Variant result = FPackage->ExecProc(Routine, Args);
      FOwn->Commit();
      return result;
    } catch (...) {
      FOwn->Rollback();
      throw;
    }
  }
  // Read before the routine runs, because the routine itself may open a transaction. Committing
  // while the caller had work pending would commit that work too.
  const bool pending = FMain->InTransaction();
  Variant result = FPackage->ExecProc(Routine, Args);
  if (!pending) FMain->Commit();
  return result;
}

double TClientLocks::SessionID() { return Call("GET_SESSION", {}).AsDouble(); }

int TClientLocks::Check(double ClientID, int ClientStatus) {
  return Call("CHECK_LOCK", {Variant(ClientID), Variant(ClientStatus)}).AsInteger();
}

bool TClientLocks::Take(double ClientID, int ClientStatus) {
  if (ClientID == 0) return false;
  return Call("LOCK_CLIENT_ID", {Variant(ClientID), Variant(ClientStatus)}).AsInteger() == 1;
}

void TClientLocks::Release(double ClientID, int ClientStatus) {
  Call("UNLOCK_CLIENT_ID", {Variant(ClientID), Variant(ClientStatus)});
}

void TClientLocks::ReleaseAll() { Call("UNLOCK_CLIENT_USER", {}); }

double TClientLocks::NextID(const std::string& Counter) { return Call("NEXT_ID", {Variant(Counter)}).AsDouble(); }
