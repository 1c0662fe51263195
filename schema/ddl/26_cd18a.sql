-- What ClientDesk's client documents read beyond the centre: the kinds of
-- accounting documents sent to clients and the way of each document
-- (formed, sent with a register, returned signed, resent), and the postal
-- addresses envelopes are printed for.

-- A kind of accounting document (act of sale, invoice, reconciliation act).
CREATE TABLE CLIENT_DOC_TYPE (
  ID   INTEGER PRIMARY KEY,
  NAME VARCHAR2(50) NOT NULL
);

-- A document given to a client: its number and date. ID_STATUS 1 formed,
-- 2 sent with the register ID_REESTR on REGISTER_DT, 3 returned signed on
-- RETURN_DT, 4 resent (a new register and register date).
CREATE TABLE CLIENT_DOC (
  ID          INTEGER PRIMARY KEY,
  ID_CLIENT   INTEGER NOT NULL REFERENCES CLIENT (ID),
  ID_TYPE     INTEGER NOT NULL REFERENCES CLIENT_DOC_TYPE (ID),
  DOC_NUMBER  VARCHAR2(50) NOT NULL,
  DOC_DATEOF  DATE NOT NULL,
  ID_STATUS   INTEGER NOT NULL CHECK (ID_STATUS IN (1, 2, 3, 4)),
  ID_REESTR   INTEGER,
  REGISTER_DT DATE,
  RETURN_DT   DATE
);
CREATE INDEX IX_CLIENT_DOC_CLIENT ON CLIENT_DOC (ID_CLIENT, DOC_DATEOF);

-- A postal address of a client (a client may have several): an envelope
-- is printed for each.
CREATE TABLE CLIENT_POST_ADDRESS (
  ID        INTEGER PRIMARY KEY,
  ID_CLIENT INTEGER NOT NULL REFERENCES CLIENT (ID),
  ZIP       VARCHAR2(6),
  ADDRESS   VARCHAR2(255) NOT NULL
);
CREATE INDEX IX_CLIENT_POST_ADDRESS_CLIENT ON CLIENT_POST_ADDRESS (ID_CLIENT);
