/*
 * Gets the server's clock by running a SELECT from DUAL, which yields one row, on a local
 * TOraQuery; nothing is caught here, so a database error reaches the caller.
 */
#include "uServerDate.h"

#include "Ora.h"

namespace {

TDateTime ReadDate(TOraSession* Session, const std::string& SQL, const std::string& Field) {
  TOraQuery query(nullptr);
  query.SetSession(Session);
  query.SetSQLText(SQL);
  query.Open();
  const TDateTime result = query.FieldByName(Field)->AsDateTime();
  query.Close();
  return result;
}

}  // namespace

TDateTime GetServerDate(TOraSession* Session) { return ReadDate(Session, "SELECT SYSDATE FROM DUAL", "SYSDATE"); }

TDateTime GetServerCurrDate() { return ReadDate(nullptr, "SELECT sysdate as currdate  FROM dual", "currdate"); }
