-- Corrections and compensations of servicing transactions, as the client
-- reports list them: TYPE_CORR 1 a compensation (a sum given back to the
-- client, VALUE_D its percentage), 2 a correction of the transaction's
-- quantity or price. The deltas are what the correction changes; DATE_MADE
-- is when it was made, DATE_PROCESSED when the database took it.
CREATE TABLE SERVICING_CHANGE (
  ID             INTEGER PRIMARY KEY,
  ID_TRN         INTEGER NOT NULL REFERENCES TRN (ID),
  TYPE_CORR      INTEGER NOT NULL CHECK (TYPE_CORR IN (1, 2)),
  DATE_MADE      DATE NOT NULL,
  DATE_PROCESSED DATE NOT NULL,
  DAMOUNT        NUMBER(14,3) NOT NULL,
  DPRICETRM      NUMBER(12,2) NOT NULL,
  DPRICECLN      NUMBER(12,2) NOT NULL,
  DSUMPRICE      NUMBER(14,2) NOT NULL,
  TYPE_D         VARCHAR2(100),
  VALUE_D        NUMBER(14,2)
);
CREATE INDEX IX_SERVICING_CHANGE_TRN ON SERVICING_CHANGE (ID_TRN);
