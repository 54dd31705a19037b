-- union(R,S)
SELECT a, b, c, d FROM R
UNION
SELECT a, b, c, d FROM S
ORDER BY 1, 2, 3, 4;
