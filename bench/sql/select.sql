-- select(R,AND(EQ(a,b),LT(c,d))): the columns are TEXT, so c < d compares texts.
SELECT DISTINCT a, b, c, d
FROM R
WHERE a = b AND c < d
ORDER BY a, b, c, d;
