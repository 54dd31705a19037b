-- project(rename(select(minus(union(R,S),select(S,LT(c,d))),OR(EQ(a,b),GTE(c,d))),T(w,x,y,z)),w,x,z)
-- One step per operator, innermost first; rename only renames the columns and
-- project keeps the source's column order (w, x, z).
WITH
  united AS (SELECT a, b, c, d FROM R UNION SELECT a, b, c, d FROM S),
  small_c AS (SELECT a, b, c, d FROM S WHERE c < d),
  remaining AS (SELECT a, b, c, d FROM united EXCEPT SELECT a, b, c, d FROM small_c),
  kept AS (SELECT a, b, c, d FROM remaining WHERE a = b OR c >= d),
  T AS (SELECT a AS w, b AS x, c AS y, d AS z FROM kept)
SELECT DISTINCT w, x, z
FROM T
ORDER BY w, x, z;
