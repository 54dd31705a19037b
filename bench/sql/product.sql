-- product(X,Y): X and Y hold repeated rows, and the result is a set.
SELECT DISTINCT X.a, X.b, X.c, X.d, Y.e, Y.f, Y.g, Y.h
FROM X CROSS JOIN Y
ORDER BY 1, 2, 3, 4, 5, 6, 7, 8;
