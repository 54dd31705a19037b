// The cases that matter most for a translation to SQL, each an input that relalg evaluates and
// that relalg-sql must export so that every engine prints relalg's rows.
#pragma once

#include <string>

namespace relalg {

// Holds a fixed table of relalg inputs, each aimed at a way a translation to SQL can go wrong.
// addEngineCases walks the array and adds each entry to an EngineBatch twice, plain and with its
// rows in data files, so a new entry reaches both forms with no further code. No expected rows are
// stored here, because the measure is what relalg itself prints for the same input.
struct ExportCase {
  // Serves as a label: addEngineCases passes it on as it stands and again with " (--data)" added,
  // so two entries of one name would be hard to tell apart.
  const char* name;
  // The query, an empty line, then the tables, each a schema line and its rows. An empty line also
  // ends a table, which is how R has no rows in "a table without rows". It is a std::string
  // because the long-name case is joined with + at run time.
  std::string input;
};

// A literal is split where a hex escape would swallow the next character: without the break before
// "a\nZ\n", \xa9a would be read as one escape. As an example of a case, project(R,c,a,a,zz) over
// columns a,b,c gives a,a,c: the source's order decides, a is listed twice and zz names nothing.
// Rows 1,x,9 and 1,z,9 both become 1,1,9 and collapse, leaving 1,1,9 and 2,2,8.
inline const ExportCase kExportCases[] = {
    {"names and values that hold SQL",
     "union(select(x\"; DROP TABLE y; --,EQ(c\"q,O'Brien)),project(y,v'))\n\n"
     "x\"; DROP TABLE y; --(c\"q text)\nO'Brien\nRobert'); DROP TABLE y; --\n\n"
     "y(v' text)\n\\'\n--\n"},
    {"whole row texts in byte order, bytes below \",\" included",
     "T\n\nT(a text,b text)\na,x\na!,y\na\t,z\n,w\n!,v\n"},
    {"byte order, not a locale's: upper case first, letters beyond ASCII last",
     "select(T,LT(a,\xc3\xa9))\n\nT(a text)\na\nB\nb\nA\n\xc3\xa9\nz\n\xe2\x82\xac\n_\n"
     "\xc3\xa9"
     "a\nZ\n"},
    {"project keeps the source's column order and repeats",
     "project(R,c,a,a,zz)\n\nR(a text,b text,c text)\n1,x,9\n2,y,8\n1,z,9\n"},
    {"empty values keep their columns",
     "select(t,EQ(c,3))\n\nt(a text,b text,c text)\n1,,3\n,,\n,2,3\n"},
    {"literals, and a space before \",\" making one",
     "select(emp,OR(EQ(city,Oslo),EQ(name ,name)))\n\nemp(name text,city text)\nann,Oslo\n"
     "bob,Bergen\nname ,x\n"},
    {"the quirks of the condition scan",
     "union(union(union(select(R,EQ(a,b),true),select(R,(EQ(a,a)))),union(select(R,NOT(a)),"
     "select(R,AND(EQ(a,b),EQ(a,b),false)))),union(union(select(R,eq(a,b)),select(R,EQ(a,a)x)),"
     "union(select(R,NOT(false,x)),select(R,OR(EQ(a,b),NOT(EQ (a,b)))))))\n\n"
     "R(a text,b text)\n1,1\n1,2\nfalse,x\n"},
    {"truth words compared as texts, and columns named \"true\"",
     "union(select(R,EQ(EQ(a,b),true)),project(select(S,EQ(EQ(a,b),x)),a,b))\n\n"
     "R(a text,b text)\n1,1\n1,2\n\n"
     "S(a text,b text,true text,x text)\n1,1,k,k\n1,2,k,false\n3,4,m,n\n"},
    {"a text built from a truth word that names a column",
     "select(R,EQ(EQ(a,a)x,b))\n\nR(a text,b text,truex text)\n1,2,2\n1,3,4\n"},
    {"a self-product reaches the first of two equal column names",
     "select(product(R,R),AND(EQ(a,a),LT(b,c)))\n\nR(a text,b text,c text)\n1,2,3\n4,6,5\n"},
    {"rename in place, a derived name repeating an input table's, two tables of one name",
     "union(product(rename(R,tabl_2(x,y)),tabl_1),select(tabl_1,true))\n\n"
     "R(a text,b text)\n1,2\n\ntabl_1(c text)\nold\n\ntabl_1(c text)\nnew\n\ntabl_2(q text)\nq\n"},
    {"names that differ in case only, long names, names an engine keeps",
     "product(r,project(R,A,a,xmin,rowid))\n\nr(k text)\n1\n\n"
     "R(a text,A text,xmin text,rowid text)\nl,u,m,n\n"},
    {"long names that share their first 63 bytes",
     "project(" + std::string(70, 'n') + "1," + std::string(70, 'c') + "2)\n\n" +
         std::string(70, 'n') + "1(" + std::string(70, 'c') + "1 text," + std::string(70, 'c') +
         "2 text)\na,b\n\n" + std::string(70, 'n') + "2(x text)\ny\n"},
    {"intersect of tables of one width, and of other widths, which keeps nothing",
     "union(intersect(R,S),intersect(R,T))\n\nR(a text,b text)\n1,x\n2,y\n3,z\n\n"
     "S(a text,b text)\n2,y\n3,Z\n\nT(a text)\n1\n"},
    {"join on the first column of each shared name, values compared byte for byte",
     "join(R,S)\n\nR(k text,v text,k text)\n1,a,x\n1 ,b,y\nA,c,z\n\n"
     "S(w text,k text,k text)\np,1,q\np,1,r\nq,1 ,r\nr,a,s\n"},
    {"join without a shared name is the product, and a table joined with itself",
     "union(join(R,S),join(join(T,T),R))\n\nR(a text)\n1\n2\n\nS(b text)\nx\n\n"
     "T(b text,a text)\ny,1\nz,3\n"},
    {"minus of tables of other widths takes nothing away",
     "minus(R,S)\n\nR(a text)\n1\n2\n\nS(a text,b text)\n1,1\n"},
    {"a condition that holds for every row or for none",
     "union(select(R,OR(true,EQ(a,b))),select(R,AND(EQ(a,b),false)))\n\nR(a text,b text)\n1,2\n"},
    {"repeated rows collapse", "project(R,a)\n\nR(a text,b text)\n1,x\n1,x\n1,y\n"},
    {"a table without rows", "product(R,S)\n\nR(a text)\n\nS(b text)\nx\n"},
    {"carriage returns: a line end, or part of a value",
     "select(R,NEQ(a,b))\n\nR(a text,b text)\r\n1,2\r\nx\ry,z\n"},
};

}  // namespace relalg
