-- intersect(R,S): INTERSECT also removes duplicate rows of R.
SELECT a, b, c, d FROM R
INTERSECT
SELECT a, b, c, d FROM S
ORDER BY 1, 2, 3, 4;
