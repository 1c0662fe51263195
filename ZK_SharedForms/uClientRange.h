// One query for the rows of many clients in place of one query per client.
// A routine that takes the range of the clients' IDs (PID_CLIENT_FROM,
// PID_CLIENT_TO) in place of one client's ID returns the rows of every
// client of the range, ordered by client first, with the client's ID in a
// field of its own; a report opens it once and reads each client's rows out
// of it.
#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Ora.h"
#include "uItemID.h"

// The least and the greatest ID of the items (of Current alone without a
// list); {0, -1} when there is none.
std::pair<int, int> ClientIdRange(const TDBItemListEx* Items, TDBItem* Current);
// Binds that range to the query's PID_CLIENT_FROM and PID_CLIENT_TO.
void BindClientRange(TCustomOraQuery* Query, const TDBItemListEx* Items, TDBItem* Current);

// True when one query for the rows of many items can cost less than a query
// per item: two items or more, on a session whose queries are round trips
// to a server (an embedded engine answers an item's query in microseconds,
// less than its part of one query costs it to read and index).
bool ItemsQueryPays(const TDBItemListEx* Items, TOraSession* Session);

// The rows of the listed clients read by one query, found client by client
// by where each client's rows begin.
class TClientRows {
 public:
  explicit TClientRows(std::string ClientField) : FClientField(std::move(ClientField)) {}
  // Forgets the rows: the next Opened is false.
  void Reset() { FOpened = false; }
  bool Opened() const { return FOpened; }
  // Sets the range of the IDs of the items (of Current alone without a
  // list) on Query, opens it and notes where each client's rows begin.
  void Open(TCustomOraQuery* Query, const TDBItemListEx* Items, TDBItem* Current);
  // Puts the cursor on the client's first row; false when it has none.
  bool Seek(int Client);
  // True while the cursor stands on a row of Client.
  bool On(int Client) const;

 private:
  std::string FClientField;
  TCustomOraQuery* FQuery = nullptr;
  std::unordered_map<int, int> FFirst;  // client -> its first record number
  bool FOpened = false;
};

// The same read as the rows of one client at a time: after Show the query
// shows only that client's rows, so that code written for the per-client
// routine's cursor reads them unchanged. The query is bidirectional; it is
// kept ordered by the client field (the routine's order within a client).
class TClientRangeRows {
 public:
  explicit TClientRangeRows(std::string ClientField) : FClientField(std::move(ClientField)) {}
  // True when reading the items' whole range of IDs on Session costs less
  // than a query per client: ItemsQueryPays, and the items cover at least
  // one ID in 16 of the range (a client not listed costs the range a scan
  // of its rows, a small part of a query of its own).
  static bool Worth(const TDBItemListEx* Items, TOraSession* Session);
  void Reset() { FQuery = nullptr; }
  bool Opened() const { return FQuery != nullptr; }
  // The range routine's query while opened.
  TOraStoredProc* Query() const { return FQuery; }
  // Takes the inputs of the per-client query that the range routine Range
  // has too, binds the items' range of IDs and opens it.
  void Open(TOraStoredProc* Range, TCustomOraQuery* PerClient, const TDBItemListEx* Items);
  // Only the client's rows are shown, the first of them current.
  void Show(int Client);

 private:
  std::string FClientField;
  TOraStoredProc* FQuery = nullptr;
};

// The outputs of a routine's call per client read for a whole range of
// clients by one query: a range routine takes the per-client routine's
// inputs but the client's, with the range of the clients' IDs, and returns
// a row per client (its ID in a field of its own) with the outputs as
// columns of their names. A client without a row is asked alone.
class TClientOutputs {
 public:
  explicit TClientOutputs(std::string ClientField) : FClientField(std::move(ClientField)) {}
  void Reset() { FOpened = false; }
  bool Opened() const { return FOpened; }
  // Takes the inputs of PerClient that Range has too, binds the items' range
  // of IDs, reads every row and closes Range.
  void Open(TOraStoredProc* Range, TOraStoredProc* PerClient, const TDBItemListEx* Items);
  // Sets PerClient's outputs to the client's row, as its call would; runs
  // the call when the range has no row of the client.
  void Call(TOraStoredProc* PerClient, int Client) const;

 private:
  std::string FClientField;
  std::vector<std::string> FNames;                       // the outputs
  std::unordered_map<int, std::vector<Variant>> FRows;  // client -> its outputs
  bool FOpened = false;
};
