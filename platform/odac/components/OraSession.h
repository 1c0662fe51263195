// The database session of the data-access components, its errors and the
// error handler.
//
// A session connects by a connection string ("sqlite:/data/zk.db"; see
// DBDriver.h) and carries what Oracle keeps per session: the transaction,
// the package variables and the session's temporary tables. Every query,
// procedure and package of a window works through the one session the host
// hands out; data sets without a session of their own use the default
// session.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Classes.h"
#include "DBDriver.h"
#include "System.h"

// A database failure as the components report it: the text names the
// component (and the routine or SQL) before the driver's message; the
// Oracle error number is kept (1403 for ORA-01403).
class EOraError : public EDatabaseError {
  ZK_CLASS(EOraError, EDatabaseError)
 public:
  explicit EOraError(const std::string& message, int errorCode = 0)
      : EDatabaseError(message), FErrorCode(errorCode) {}
  int ErrorCode() const { return FErrorCode; }

 private:
  int FErrorCode;
};

class TOraSession;

// Raises a failure of `component` as EOraError: "Class.Method: Name: " before
// the error's text (the driver's message and the SQL or routine), with the
// driver's error number. The error handlers of `session` see it first.
[[noreturn]] void RaiseOraError(TOraSession* session, const TComponent& component, const std::string& method,
                                const Exception& error);

// What a session tells the components that work through it.
class IOraSessionClient {
 public:
  virtual ~IOraSessionClient() = default;
  // The connection is about to close (disconnect or the session's end):
  // release statements and cursors.
  virtual void SessionClosing() = 0;
  // The session is being freed: forget it.
  virtual void SessionDestroyed() = 0;
};

class TOraSession : public TComponent {
  ZK_CLASS(TOraSession, TComponent)

 public:
  explicit TOraSession(TComponent* owner) : TComponent(owner) {}
  ~TOraSession() override;

  const std::string& ConnectString() const { return FConnectString; }
  void SetConnectString(const std::string& value);  // disconnects
  // The user: the connection's once connected, else the one given to log in
  // with (sent as the "user" option unless the string names one).
  std::string Username() const;
  void SetUsername(const std::string& value) { FUsername = value; }
  // The database the connection string names ("/data/zk.db" of "sqlite:/data/zk.db?user=X").
  std::string Server() const;
  // The schema that unqualified names resolve in; empty while disconnected.
  std::string Schema() const;

  bool Connected() const { return FConnection != nullptr; }
  void SetConnected(bool value) { value ? Connect() : Disconnect(); }
  // Calls BeforeConnect, then opens the connection. Raises EOraError naming
  // the session and the driver's message.
  void Connect();
  void Disconnect();
  TNotifyEvent BeforeConnect;
  TNotifyEvent AfterConnect;

  void StartTransaction();
  void Commit();
  void Rollback();
  bool InTransaction() const;

  // The connection, connecting first when needed.
  IDBConnection& Connection();
  TDBConnectionPtr ConnectionPtr();

  // Components register while they work through the session.
  void AddClient(IOraSessionClient* client);
  void RemoveClient(IOraSessionClient* client);

 private:
  friend class TOraErrorHandler;
  friend void RaiseOraError(TOraSession*, const TComponent&, const std::string&, const Exception&);  // tells FHandlers
  template <class F>
  auto Guard(const std::string& method, F action) -> decltype(action());

  std::string FConnectString;
  std::string FUsername;
  TDBConnectionPtr FConnection;
  std::vector<IOraSessionClient*> FClients;
  std::vector<class TOraErrorHandler*> FHandlers;
};

// The session data sets use when they have none: the one the host set, or
// nullptr.
TOraSession* DefaultSession();
void SetDefaultSession(TOraSession* session);


// Sees the errors that components raise through its session.
class TOraErrorHandler : public TComponent, private IOraSessionClient {
  ZK_CLASS(TOraErrorHandler, TComponent)

 public:
  explicit TOraErrorHandler(TComponent* owner) : TComponent(owner) {}
  ~TOraErrorHandler() override { SetSession(nullptr); }

  TOraSession* Session() const { return FSession; }
  void SetSession(TOraSession* session);
  bool Enabled = true;
  // Called with the component that failed and the error, before the error
  // is raised.
  std::function<void(TObject* Sender, const EOraError& E)> OnError;

 private:
  void SessionClosing() override {}
  void SessionDestroyed() override { FSession = nullptr; }
  TOraSession* FSession = nullptr;
};
