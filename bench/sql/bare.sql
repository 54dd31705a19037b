-- R
SELECT DISTINCT a, b, c, d
FROM R
ORDER BY a, b, c, d;
