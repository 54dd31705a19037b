-- project(R,b,d)
SELECT DISTINCT b, d
FROM R
ORDER BY b, d;
