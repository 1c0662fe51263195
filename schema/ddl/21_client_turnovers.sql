-- What the client account turnover reports read: the changes of clients'
-- goods accounts and every change of a client's accounts in one view.

-- Changes of a client's goods account (a service other than the money one):
-- units bought onto the account or taken off it by document. MARK 1 a
-- top-up, -1 a write-off; KIND 0 ordinary, 1 a correction, 2 a postponed
-- top-up, 3 a return to the account; OPERATION the reason of the change.
CREATE TABLE ACCOUNT_MOVE (
  ID         INTEGER PRIMARY KEY,
  ID_CLIENT  INTEGER NOT NULL REFERENCES CLIENT (ID),
  ID_SERVICE INTEGER NOT NULL REFERENCES SERVICE (ID),
  DATEOF     DATE NOT NULL,
  MARK       INTEGER NOT NULL CHECK (MARK IN (1, -1)),
  AMOUNT     NUMBER(14,3) NOT NULL,
  PRICE      NUMBER(12,2) NOT NULL,
  KIND       INTEGER NOT NULL,
  OPERATION  INTEGER NOT NULL,
  ID_EMPLOYE INTEGER,
  KOMMENT    VARCHAR2(100)
);
CREATE INDEX IX_ACCOUNT_MOVE_CLIENT ON ACCOUNT_MOVE (ID_CLIENT, DATEOF);

-- Every change of a client's accounts: payments into the money account
-- (top-ups; reason 1 by bank, 2 in cash), money moved from the account onto
-- the client's cards (write-offs of KIND 4, reason 7) and the goods
-- accounts' changes. The money account's balance is thus payments less
-- card top-ups, as ACCOUNT.BALANCE and BALANCEPACK.BALANCE_OF_CLIENT
-- (P_ONLY_ACCOUNT 1) count it. ID_DOC numbers the changes of one KIND.
CREATE VIEW V_ACCOUNT_OPERATION AS
SELECT p.ID_CLIENT, 1 AS ID_SERVICE, p.DATEOF, 1 AS MARK, p.AMOUNT, 1 AS PRICE, 0 AS KIND,
       CASE WHEN p.ID_PAY = 2 THEN 2 ELSE 1 END AS OPERATION, 'Платеж № ' || p.DOC_NUM AS KOMMENT,
       CAST(NULL AS INTEGER) AS ID_EMPLOYE, p.ID AS ID_DOC
FROM PAYMENT p
UNION ALL
SELECT t.ID_CLIENT, 1, t.DATEOF, -1, t.AMOUNT, 1, 4, 7, 'Пополнение карты ' || k.GRAFNUM, CAST(NULL AS INTEGER), t.ID
FROM TRN t
JOIN CARD k ON k.ID = t.ID_CARD
WHERE t.OPERATION = 2
UNION ALL
SELECT m.ID_CLIENT, m.ID_SERVICE, m.DATEOF, m.MARK, m.AMOUNT, m.PRICE, m.KIND, m.OPERATION, m.KOMMENT, m.ID_EMPLOYE, m.ID
FROM ACCOUNT_MOVE m;
