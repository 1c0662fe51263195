-- The outlet reports' additions: what an outlet group carries beyond its
-- name (its description, its firm (a client firm) with the firm's contract, its e-mail
-- address and whether its servicings go into the export of invoices).

CREATE TABLE POS_GROUP_INFO (
  ID_GROUP           INTEGER PRIMARY KEY REFERENCES POS_GROUP (ID),
  DESCRIPTION        VARCHAR2(255),
  ID_FIRM            INTEGER REFERENCES CLIENT (ID),
  DOGOVOR            VARCHAR2(40),
  E_MAIL             VARCHAR2(100),
  USE_IN_EXP_INVOICE INTEGER DEFAULT 0 NOT NULL
);

-- Outlet groups with their firm's requisites; a group without a row of
-- POS_GROUP_INFO has no firm.
DROP VIEW V_POSGROUP;
CREATE VIEW V_POSGROUP AS
SELECT g.ID, g.NAME, gi.DESCRIPTION, gi.ID_FIRM, f.NAME AS FIRM_NAME, f.INN AS FIRM_INN, f.ADRESS AS FIRM_ADDRESS,
       gi.E_MAIL, COALESCE(gi.USE_IN_EXP_INVOICE, 0) AS USE_IN_EXP_INVOICE, gi.DOGOVOR, g.ROWID_QUERY
FROM POS_GROUP g
LEFT JOIN POS_GROUP_INFO gi ON gi.ID_GROUP = g.ID
LEFT JOIN CLIENT f ON f.ID = gi.ID_FIRM;

-- Terminal tariffs: the price of a service at a terminal from a date on.
-- ATTACHED is 1 while the service is attached to the terminal.
CREATE TABLE TERMINAL_TARIFF (
  ID_EMITENT   INTEGER NOT NULL,
  ID_POS       INTEGER NOT NULL,
  NUM_TERMINAL INTEGER NOT NULL,
  ID_SERVICE   INTEGER NOT NULL REFERENCES SERVICE (ID),
  DATE_FROM    DATE NOT NULL,
  PRICE        NUMBER(12,2) NOT NULL,
  ATTACHED     INTEGER DEFAULT 1 NOT NULL,
  PRIMARY KEY (ID_EMITENT, ID_POS, NUM_TERMINAL, ID_SERVICE, DATE_FROM),
  FOREIGN KEY (ID_EMITENT, ID_POS, NUM_TERMINAL) REFERENCES TERMINAL (ID_EMITENT, ID_POS, NUM_TERMINAL)
);

-- Whether a terminal is in work (a terminal without a row is).
CREATE TABLE TERMINAL_WORK (
  ID_EMITENT   INTEGER NOT NULL,
  ID_POS       INTEGER NOT NULL,
  NUM_TERMINAL INTEGER NOT NULL,
  IN_WORK      INTEGER NOT NULL,
  PRIMARY KEY (ID_EMITENT, ID_POS, NUM_TERMINAL),
  FOREIGN KEY (ID_EMITENT, ID_POS, NUM_TERMINAL) REFERENCES TERMINAL (ID_EMITENT, ID_POS, NUM_TERMINAL)
);

-- Card issuers whose cards a terminal refuses; CLIENT_COND says which of
-- their cards ("Все", "Оффлайн").
CREATE TABLE LOCKED_EMITENT (
  ID_EMITENT        INTEGER NOT NULL,
  ID_POS            INTEGER NOT NULL,
  NUM_TERMINAL      INTEGER NOT NULL,
  ID_LOCKED_EMITENT INTEGER NOT NULL REFERENCES EMITENT (ID),
  CLIENT_COND       VARCHAR2(10) NOT NULL,
  PRIMARY KEY (ID_EMITENT, ID_POS, NUM_TERMINAL, ID_LOCKED_EMITENT),
  FOREIGN KEY (ID_EMITENT, ID_POS, NUM_TERMINAL) REFERENCES TERMINAL (ID_EMITENT, ID_POS, NUM_TERMINAL)
);

-- An outlet's servicings in a period with every column the issuers' turnover
-- at the outlet reads (POS_BALANCE_PACK): the seek reads no TRN row.
CREATE INDEX IX_TRN_POS_TURNOVER ON TRN (ID_EMITENT, ID_POS, DATEOF, OPERATION, ID_CLIENT, ID_SERVICE, AMOUNT);

-- An outlet's servicings of one service in a period (the turnover by client
-- kind asks per outlet and service, POS_BALANCE_PACK.GET_POS_CLIENT_BALANCE_3).
CREATE INDEX IX_TRN_POS_SERVICE ON TRN (ID_EMITENT, ID_POS, ID_SERVICE, DATEOF);
