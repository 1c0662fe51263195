-- Goods purses and goods accounts, read from their moves.
--
-- A card's purse of a goods service (any service but the money one) moves
-- only by its fixed-price moves (CARD_FP_MOVE): top-ups (2, 24) put a
-- quantity onto it, servicings (1, 11) and write-offs (25) take it off.
-- Its balance at a moment is the sum of its moves up to that moment (0
-- before the first one); PURSE.BALANCE is the sum of all of them. OPERATION
-- names a move as the money purse's moves do (V_PURSE_MOVE): 1 a servicing,
-- 2 a top-up, 3 a write-off.
CREATE VIEW V_GOODS_PURSE_MOVE AS
SELECT m.ID_CARD, m.ID_CLIENT, m.ID_CURRENCY AS ID_SERVICE, m.DATEOF,
       CASE WHEN m.OPERATION IN (2, 24) THEN 2 WHEN m.OPERATION = 25 THEN 3 ELSE 1 END AS OPERATION,
       CASE WHEN m.OPERATION IN (2, 24) THEN m.AMOUNT ELSE -m.AMOUNT END AS DELTA
FROM CARD_FP_MOVE m;

-- The moves of every card purse: the money purse's and the goods purses'.
-- A purse's balance at a moment is the sum of its moves up to it.
CREATE VIEW V_CARD_PURSE_MOVE AS
SELECT m.ID_CARD, m.ID_CLIENT, m.ID_SERVICE, m.DATEOF, m.OPERATION, m.DELTA FROM V_PURSE_MOVE m
UNION ALL
SELECT g.ID_CARD, g.ID_CLIENT, g.ID_SERVICE, g.DATEOF, g.OPERATION, g.DELTA FROM V_GOODS_PURSE_MOVE g;

-- A client's goods account of a service moves by its ACCOUNT_MOVE rows
-- (MARK 1 onto it, -1 off it); its balance at a moment is the sum of DELTA
-- up to it. A client's goods of a service at a moment are its goods
-- account's balance and its cards' goods purses' balances together.
CREATE VIEW V_GOODS_ACCOUNT_MOVE AS
SELECT m.ID, m.ID_CLIENT, m.ID_SERVICE, m.DATEOF, m.MARK, m.KIND, m.OPERATION, m.PRICE, m.AMOUNT,
       m.MARK * m.AMOUNT AS DELTA
FROM ACCOUNT_MOVE m
WHERE m.ID_SERVICE <> 1;

-- Every move of a client's goods of a service, as V_CLIENT_MONEY_MOVE gives
-- its money: ACC what it does to the goods account, CARD what it does to
-- the goods purses of the client's cards (ON_CARD 1 a card's move). INCOME
-- a top-up of the account, ACC_OUT a write-off from it (neither of them a
-- correction), CORR a correction of the account (KIND 1, either way), CARD_IN a top-up of
-- a card's purse (goods bought at a fixed price onto the card), WRITE_OFF a
-- write-off from a card's purse, SALES what a servicing took from it.
CREATE VIEW V_CLIENT_GOODS_MOVE AS
SELECT a.ID_CLIENT, a.ID_SERVICE, a.DATEOF, 0 AS ON_CARD, a.DELTA AS ACC, 0 AS CARD,
       CASE WHEN a.MARK = 1 AND a.KIND <> 1 THEN a.AMOUNT ELSE 0 END AS INCOME,
       CASE WHEN a.MARK = -1 AND a.KIND <> 1 THEN a.AMOUNT ELSE 0 END AS ACC_OUT,
       CASE WHEN a.KIND = 1 THEN a.DELTA ELSE 0 END AS CORR,
       0 AS CARD_IN, 0 AS WRITE_OFF, 0 AS SALES
FROM V_GOODS_ACCOUNT_MOVE a
UNION ALL
SELECT g.ID_CLIENT, g.ID_SERVICE, g.DATEOF, 1, 0, g.DELTA, 0, 0, 0,
       CASE WHEN g.OPERATION = 2 THEN g.DELTA ELSE 0 END,
       CASE WHEN g.OPERATION = 3 THEN -g.DELTA ELSE 0 END,
       CASE WHEN g.OPERATION = 1 THEN -g.DELTA ELSE 0 END
FROM V_GOODS_PURSE_MOVE g;

-- The servicings paid from the cards' goods purses as V_SERVICING_TRN gives
-- those paid in money: the quantity with the sign of the centre's issuer
-- (its MARK not 0: a servicing is a write-off, "-").
CREATE VIEW V_GOODS_SERVICING AS
SELECT f.ID, f.DATEOF, f.ID_CLIENT, f.ID_CARD, f.ID_CURRENCY AS ID_SERVICE, f.OPERATION, f.POS_RID,
       CASE (SELECT SGN FROM V_OWN_ISSUER_SIGN) WHEN 1 THEN f.AMOUNT ELSE -f.AMOUNT END AS AMOUNT, f.PRICE,
       CASE (SELECT SGN FROM V_OWN_ISSUER_SIGN) WHEN 1 THEN f.BEFORE_SUMPRICE ELSE -f.BEFORE_SUMPRICE END AS BEFORE_SUMPRICE,
       CASE (SELECT SGN FROM V_OWN_ISSUER_SIGN) WHEN 1 THEN f.DISCONT ELSE -f.DISCONT END AS DISCONT,
       CASE (SELECT SGN FROM V_OWN_ISSUER_SIGN) WHEN 1 THEN f.AFTER_SUMPRICE ELSE -f.AFTER_SUMPRICE END AS AFTER_SUMPRICE
FROM CARD_FP_MOVE f
-- Without an own issuer there is no sign and no row; the sign is tested on
-- each row, as in V_SERVICING_TRN.
WHERE f.OPERATION IN (1, 11) AND (SELECT SGN FROM V_OWN_ISSUER_SIGN) * f.OPERATION IS NOT NULL;
