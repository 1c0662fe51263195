/*
 * Opens one driver connection on demand and shares it among the components registered as clients.
 * Work reaches the driver through Connection(), which connects first when needed; driver errors
 * pass through Guard to RaiseOraError, which shows them to the session's handlers and throws
 * EOraError. Closing tells the clients while the connection still exists, then rolls back and
 * drops it.
 */
#include "OraSession.h"

#include <algorithm>

#include "SysUtils.h"

namespace {

TOraSession* GDefaultSession = nullptr;

}  // namespace

TOraSession* DefaultSession() { return GDefaultSession; }
void SetDefaultSession(TOraSession* session) { GDefaultSession = session; }

void RaiseOraError(TOraSession* session, const TComponent& component, const std::string& method,
                   const Exception& error) {
  const auto* driver = dynamic_cast<const EDBDriverError*>(&error);
  const auto* ora = dynamic_cast<const EOraError*>(&error);
  // Both error classes carry a number but are unrelated siblings, so each is tried; any other
  // exception gives 0.
  const int code = driver ? driver->ErrorCode() : ora ? ora->ErrorCode() : 0;
  const std::string name = component.Name().empty() ? std::string() : component.Name() + ": ";
  const EOraError raised(component.ClassName() + "." + method + ": " + name + error.Message(), code);
  if (session)
    for (TOraErrorHandler* handler : session->FHandlers)
      if (handler->Enabled && handler->OnError) handler->OnError(const_cast<TComponent*>(&component), raised);
  throw raised;
}

// ---------------------------------------------------------------------------
// TOraSession

TOraSession::~TOraSession() {
  // Cleared first, so that a client reacting to the close below cannot pick up this session as the
  // default.
  if (GDefaultSession == this) GDefaultSession = nullptr;
  Disconnect();
  // Copied after Disconnect, so clients that left during SessionClosing are not called again; the
  // emptied list makes a late RemoveClient harmless.
  const std::vector<IOraSessionClient*> clients = FClients;
  FClients.clear();
  FHandlers.clear();
  for (IOraSessionClient* client : clients) client->SessionDestroyed();
}

template <class F>
auto TOraSession::Guard(const std::string& method, F action) -> decltype(action()) {
  // Catches the driver's class alone: an EOraError from a nested Connect passes through and is not
  // prefixed or reported twice.
  try {
    return action();
  } catch (const EDBDriverError& e) {
    RaiseOraError(this, *this, method, e);
  }
}

void TOraSession::SetConnectString(const std::string& value) {
  if (value == FConnectString) return;
  Disconnect();
  FConnectString = value;
}

std::string TOraSession::Username() const { return FConnection ? FConnection->UserName() : FUsername; }

std::string TOraSession::Server() const {
  const size_t colon = FConnectString.find(':');
  // Without a colon the whole string counts; without "?" the find below gives npos and substr
  // keeps everything.
  const std::string rest = colon == std::string::npos ? FConnectString : FConnectString.substr(colon + 1);
  return rest.substr(0, rest.find('?'));
}

std::string TOraSession::Schema() const { return FConnection ? FConnection->SchemaName() : std::string(); }

void TOraSession::Connect() {
  if (FConnection) return;
  // Runs before the check, so the handler can still supply the connection string.
  if (BeforeConnect) BeforeConnect(this);
  if (Trim(FConnectString).empty())
    throw EOraError(ClassName() + ".Connect: " + Name() + ": no connection string", ora::CannotConnect);
  std::string target = FConnectString;
  // With user OPER, "sqlite:/data/zk.db" gets "?user=OPER", and "sqlite:/data/zk.db?schema=ZK"
  // gets "&user=OPER". The stored string stays unchanged.
  if (!FUsername.empty() && !ContainsText(target, "user=")) target += (Pos("?", target) ? "&user=" : "?user=") + FUsername;
  FConnection = Guard("Connect", [&] { return DBConnect(target); });
  if (AfterConnect) AfterConnect(this);
}

void TOraSession::Disconnect() {
  if (!FConnection) return;
  // Loops over a copy because a client may remove itself while it is being told.
  const std::vector<IOraSessionClient*> clients = FClients;
  for (IOraSessionClient* client : clients) client->SessionClosing();
  // The server ends an open transaction with the connection anyway, so a
  // rollback that fails (the connection is gone) stops nothing: closing
  // never raises, not even from the session's destructor.
  try {
    if (FConnection->InTransaction()) FConnection->Rollback();
  } catch (const EDBDriverError&) {
  }
  FConnection.reset();
}

IDBConnection& TOraSession::Connection() { return *ConnectionPtr(); }

TDBConnectionPtr TOraSession::ConnectionPtr() {
  Connect();
  return FConnection;
}

void TOraSession::StartTransaction() {
  Guard("StartTransaction", [&] { Connection().StartTransaction(); });
}

void TOraSession::Commit() {
  // Without a connection there is nothing to commit, so this does not connect, unlike
  // StartTransaction.
  if (FConnection) Guard("Commit", [&] { FConnection->Commit(); });
}

void TOraSession::Rollback() {
  if (FConnection) Guard("Rollback", [&] { FConnection->Rollback(); });
}

bool TOraSession::InTransaction() const { return FConnection && FConnection->InTransaction(); }

void TOraSession::AddClient(IOraSessionClient* client) {
  // A client is listed once however often it registers, so one RemoveClient is enough.
  if (std::find(FClients.begin(), FClients.end(), client) == FClients.end()) FClients.push_back(client);
}

void TOraSession::RemoveClient(IOraSessionClient* client) { std::erase(FClients, client); }

// ---------------------------------------------------------------------------
// TOraErrorHandler

void TOraErrorHandler::SetSession(TOraSession* session) {
  if (session == FSession) return;
  // Leaves the old session's two lists before joining the new one; null just detaches, as the
  // destructor does.
  if (FSession) {
    FSession->RemoveClient(this);
    std::erase(FSession->FHandlers, this);
  }
  FSession = session;
  if (FSession) {
    FSession->AddClient(this);
    FSession->FHandlers.push_back(this);
  }
}
