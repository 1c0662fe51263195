-- Clients' balances at fixed prices: a quantity of a service bought in
-- advance at a fixed price, keyed by a 32-character GUID. A balance's
-- records: TYPE_RECORD 1 puts a quantity onto it (its purchase, or the
-- whole rest of another balance moved into it), 2 takes one off it (its
-- whole rest moved into a new balance, which follows as a record of type
-- 1). DATE_RECORD is the balance's date, DATE_TRN the record's. What was
-- sold from a balance is in FP_BALANCE_SALE.
CREATE TABLE FP_BALANCE_RECORD (
  ID          INTEGER PRIMARY KEY,
  ID_CLIENT   INTEGER NOT NULL REFERENCES CLIENT (ID),
  LINK_GUID   VARCHAR2(32) NOT NULL,
  ID_SERVICE  INTEGER NOT NULL REFERENCES SERVICE (ID),
  DATE_RECORD DATE NOT NULL,
  DATE_TRN    DATE NOT NULL,
  TYPE_RECORD INTEGER NOT NULL CHECK (TYPE_RECORD IN (1, 2)),
  PRICE       NUMBER(12,2) NOT NULL,
  AMOUNT      NUMBER(14,3) NOT NULL,
  SUMMA       NUMBER(14,2) NOT NULL
);
CREATE INDEX IX_FP_BALANCE_RECORD_CLIENT ON FP_BALANCE_RECORD (ID_CLIENT, DATE_TRN);

CREATE TABLE FP_BALANCE_SALE (
  ID        INTEGER PRIMARY KEY,
  LINK_GUID VARCHAR2(32) NOT NULL,
  DATEOF    DATE NOT NULL,
  AMOUNT    NUMBER(14,3) NOT NULL,
  SUMMA     NUMBER(14,2) NOT NULL
);
CREATE INDEX IX_FP_BALANCE_SALE_GUID ON FP_BALANCE_SALE (LINK_GUID, DATEOF);
