-- The outlet reports' additions: what an outlet group carries beyond its
-- name (its description, its firm with the firm's contract, its e-mail
-- address and whether its servicings go into the export of invoices).

CREATE TABLE POS_GROUP_INFO (
  ID_GROUP           INTEGER PRIMARY KEY REFERENCES POS_GROUP (ID),
  DESCRIPTION        VARCHAR2(255),
  ID_FIRM            INTEGER REFERENCES EMITENT (ID),
  DOGOVOR            VARCHAR2(40),
  E_MAIL             VARCHAR2(100),
  USE_IN_EXP_INVOICE INTEGER DEFAULT 0 NOT NULL
);

-- Outlet groups with their firm's requisites; a group without a row of
-- POS_GROUP_INFO has no firm.
DROP VIEW V_POSGROUP;
CREATE VIEW V_POSGROUP AS
SELECT g.ID, g.NAME, gi.DESCRIPTION, gi.ID_FIRM, e.FIRM_NAME, e.INN AS FIRM_INN, e.ADDRESS AS FIRM_ADDRESS,
       gi.E_MAIL, COALESCE(gi.USE_IN_EXP_INVOICE, 0) AS USE_IN_EXP_INVOICE, gi.DOGOVOR, g.ROWID_QUERY
FROM POS_GROUP g
LEFT JOIN POS_GROUP_INFO gi ON gi.ID_GROUP = g.ID
LEFT JOIN EMITENT e ON e.ID = gi.ID_FIRM;
