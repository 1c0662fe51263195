// The demo database of the component tests, with a package of test
// routines beside the schema's own, and sessions over it.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "CatchError.h"
#include "DemoDatabase.h"
#include "Ora.h"

inline const char* const ComponentsTestPackage = R"(
PACKAGE ODA_TEST_PACK;

VARIABLE LAST_NAME VARCHAR2;
CONSTANT LIMIT_COUNT NUMBER := 42;

FUNCTION CLIENTS_OF(P_WHO IN INTEGER) RETURN CURSOR
BEGIN
  RETURN SELECT ID, NAME FROM CLIENT WHERE WHO = :P_WHO ORDER BY ID;
END;

PROCEDURE CLIENTS(P_WHO IN INTEGER, P_DATESET OUT CURSOR)
BEGIN
  OPEN P_DATESET FOR SELECT ID, NAME FROM CLIENT WHERE WHO = :P_WHO ORDER BY ID;
END;

PROCEDURE FIND_NAME(P_ID IN INTEGER, P_NAME OUT VARCHAR2)
BEGIN
  SELECT NAME INTO P_NAME FROM CLIENT WHERE ID = :P_ID;
  LAST_NAME := :P_NAME;
END;

FUNCTION ECHO(P_TEXT IN VARCHAR2) RETURN VARCHAR2
BEGIN
  RETURN 'text:' || :P_TEXT;
END;

FUNCTION ECHO(P_NUMBER IN NUMBER) RETURN VARCHAR2
BEGIN
  RETURN 'number:' || :P_NUMBER;
END;

FUNCTION NULLS(P_A IN VARCHAR2, P_B IN NUMBER) RETURN INTEGER
BEGIN
  RETURN CASE WHEN :P_A IS NULL THEN 10 ELSE 0 END + CASE WHEN :P_B IS NULL THEN 1 ELSE 0 END;
END;

PROCEDURE COPY_BLOB(P_IN IN BLOB, P_OUT OUT BLOB)
BEGIN
  P_OUT := :P_IN;
END;
)";

// 8 clients, seed 7, schema ZK, with ODA_TEST_PACK.
inline const TTestDatabase& ComponentsDatabase() {
  static const TPackageTestDatabase db("oda", 8, 7, ComponentsTestPackage);
  return db;
}

inline std::string ComponentsConnectString() { return "sqlite:" + ComponentsDatabase().Path(); }

// A connected session of its own (owner nil: the caller frees it).
inline std::unique_ptr<TOraSession> NewSession(const std::string& name = "MainSession") {
  auto session = std::make_unique<TOraSession>(nullptr);
  session->SetName(name);
  session->SetConnectString(ComponentsConnectString());
  session->Connect();
  return session;
}

// The EOraError `f` raises (see CatchError).
template <class F>
EOraError CatchOraError(F&& f) {
  return CatchError(std::forward<F>(f), EOraError(""));
}
