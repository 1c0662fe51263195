-- The tariff turnover reports (RebateDesk): the outlets a tariff's sections
-- take in (an outlet, the outlets of an outlet group, the outlets of an
-- issuer), and the servicings as the reports add them up.

CREATE VIEW V_REBATEDESK_TARIF_POS AS
SELECT sp.ID_DTARIF, sp.ID_POS_EMITENT AS ID_EMITENT, sp.ID_POS FROM DTARIF_SECTION_POS sp
UNION
SELECT sg.ID_DTARIF, gi.ID_EMITENT, gi.ID_POS
FROM DTARIF_SECTION_GRPOS sg
JOIN POS_GROUP_ITEM gi ON gi.ID_GROUP = sg.ID_POS_GR
UNION
SELECT de.ID_DTARIF, p.ID_EMITENT, p.ID_POS
FROM DTARIF_DFLT_POS_EMITENT de
JOIN POS p ON p.ID_EMITENT = de.ID_POS_EMITENT;

-- The servicings and returns with the sign of the servicing turnover.
CREATE VIEW V_REBATEDESK_TURNOVER_TRN AS
SELECT v.DATEOF, v.WHO, v.ID_CLIENT AS CLIENT_ID, c.NAME AS CLIENT_NAME, v.ID_SERVICE AS SERVICE_ID,
       v.SERVICE_NAME, v.ID_EMITENT AS POS_EMITENT_ID, v.ID_POS AS POS_ID,
       '[' || CAST(v.ID_EMITENT AS VARCHAR(16)) || ',' || CAST(v.ID_POS AS VARCHAR(16)) || '] ' || v.POS_NAME
         AS POS_FULLNAME,
       v.IS_FIX_PRICE, v.AMOUNT, v.AFTER_SUMPRICE AS SUMPRICE
FROM V_SERVICING_TRN v
JOIN CLIENT c ON c.ID = v.ID_CLIENT;
