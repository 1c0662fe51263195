// The operators' client locks of the invoicing, and the identifiers handed
// out like a sequence's.
//
// A lock is a row of the database, taken or refused in one step
// (PCK_DRZK_PBL_MAIN.LOCK_CLIENT_ID), that belongs to the database session
// that took it and is void once that session is gone. Locks are committed
// apart from the invoice work: on a server that lets several writers work at
// once (PostgreSQL) they go through a connection of their own, committed at
// once, so that a lock is seen by every operator at once while the invoice
// a dialog writes waits for the caller's one commit or rollback. SQLite lets
// one connection write at a time: there the locks use the window's own
// connection, committed at once when no invoice work is pending, else with
// that work (no other console can write meanwhile).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Ora.h"

class TClientLocks {
 public:
  TClientLocks(TOraSession* Session, const std::string& Schema);
  ~TClientLocks();
  TClientLocks(const TClientLocks&) = delete;
  TClientLocks& operator=(const TClientLocks&) = delete;

  // The session that owns this window's locks.
  double SessionID();
  // 1 while another session holds the client's lock, else 0.
  int Check(double ClientID, int ClientStatus);
  // Takes the client's lock, or refuses it (False) when another session
  // holds it. Client 0 is never locked (False).
  bool Take(double ClientID, int ClientStatus);
  void Release(double ClientID, int ClientStatus);
  // Every lock of this window's session.
  void ReleaseAll();
  // The next identifier of a counter, taken apart like a lock.
  double NextID(const std::string& Counter);
  // Whether the locks go through a connection of their own.
  bool Apart() const { return FOwn != nullptr; }

 private:
  Variant Call(const std::string& Routine, const std::vector<Variant>& Args);

  TOraSession* FMain;
  std::unique_ptr<TOraSession> FOwn;
  std::unique_ptr<TOraPackage> FPackage;
};
