-- The rows the main job's three reports (service, outlet and servicing
-- turnovers of every client for a period) are made of, fetched set-wise:
-- one statement per report, no routines, no per-client round trips.
-- :B and :E are the period as day numbers (the database's date values).
SELECT c.ID, c.NAME, s.NAME AS SERVICE, s.MEASUREMENT, SUM(t.AMOUNT) AS AMOUNT, SUM(t.POS_SUMPRICE) AS SUMPRICE, COUNT(*) AS N
FROM TRN t
JOIN CLIENT c ON c.ID = t.ID_CLIENT
JOIN SERVICE s ON s.ID = t.ID_SERVICE
WHERE t.DATEOF >= :B AND t.DATEOF <= :E AND t.OPERATION IN (1, 4)
GROUP BY c.ID, c.NAME, s.NAME, s.MEASUREMENT
ORDER BY c.ID, s.NAME;
SELECT c.ID, c.NAME, p.NAME AS POS, p.ADRES, s.NAME AS SERVICE, SUM(t.AMOUNT) AS AMOUNT, SUM(t.POS_SUMPRICE) AS SUMPRICE
FROM TRN t
JOIN CLIENT c ON c.ID = t.ID_CLIENT
JOIN POS p ON p.ID_EMITENT = t.ID_EMITENT AND p.ID_POS = t.ID_POS
JOIN SERVICE s ON s.ID = t.ID_SERVICE
WHERE t.DATEOF >= :B AND t.DATEOF <= :E AND t.OPERATION IN (1, 4)
GROUP BY c.ID, c.NAME, p.NAME, p.ADRES, s.NAME
ORDER BY c.ID, p.NAME, s.NAME;
SELECT t.ID, t.DATEOF, c.NAME, k.GRAFNUM, p.NAME AS POS, p.ADRES, s.NAME AS SERVICE, t.AMOUNT, t.POS_PRICE,
       t.POS_SUMPRICE, t.AFTER_PRICE, t.AFTER_SUMPRICE
FROM TRN t
JOIN CLIENT c ON c.ID = t.ID_CLIENT
JOIN CARD k ON k.ID = t.ID_CARD
JOIN POS p ON p.ID_EMITENT = t.ID_EMITENT AND p.ID_POS = t.ID_POS
JOIN SERVICE s ON s.ID = t.ID_SERVICE
WHERE t.DATEOF >= :B AND t.DATEOF <= :E AND t.OPERATION IN (1, 4)
ORDER BY c.ID, t.DATEOF, t.ID;
