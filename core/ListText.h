#pragma once
// Lists, point lists and small tables carried inside single text values, and the functions that
// read and rebuild them. All are free functions without state; numbers are read with the C
// conventions ('.' as decimal point) whatever the process locale.
//
// Text forms:
//   list        items separated by ',' or ';', normally in parentheses: (1,2;3)
//   point list  points separated by ';', each three (or four) blank-separated numbers,
//               parentheses optional: (0 0 0;1 2 3)
//   table       rows separated by ';', cells by ',', in parentheses: (NAME,A,B;P1,10,20)
//   line list   items each followed by "\n"
//   placeholder "@" + variable name + "@"

#include "core/maths/Geometry.h"

#include <initializer_list>
#include <string>
#include <vector>

using StringArray = std::vector<std::wstring>;
// Rows of cells, as ParseTable gives them.
using TableRows = std::vector<StringArray>;

// Number reading shared by the text parsers (C conventions, no locale).
// The leading integer of text as atoi reads it: blanks skipped (the six C blanks only, whatever
// the locale), optional sign, decimal digits; 0 when there is none; clamped to the int range.
// digits, when given, is set to the number of digits read (0: no number).
int ReadLeadingInt(const std::wstring& text, size_t* digits = nullptr);
// The leading decimal number of text as atof reads it ('.' decimal point, optional exponent);
// 0 when there is none. end (optional) receives the index after the number, or the start index
// when nothing was read.
double ReadLeadingDouble(const std::wstring& text, size_t start = 0, size_t* end = nullptr);
// The one way a number written in a value is read, by the calculations (Vars::GetFloat, the flue
// library) and by the check of a project's values (core/PhysicalRanges.h) alike: blanks, an
// optional sign, decimal digits with an optional '.' and fraction, an optional exponent ("1e5");
// nothing else is part of a number: no hexadecimal ("0x3" is the number 0 followed by text), no
// "inf" or "nan", no ',' for the decimals ("3,5" is 3 followed by text). A value beyond the double
// range is infinite, as strtod gives it.
// ReadLeadingDecimal: the number text[start...] starts with; 0 when it starts with none. end
// (optional) receives the index after the number, or start when nothing was read.
double ReadLeadingDecimal(const std::wstring& text, size_t start = 0, size_t* end = nullptr);
// ReadNumberText: true when the whole text is one such number, with blanks around it at most;
// value is then the number. False for "", "3,5", "3abc", "0x3", "3 m", "inf".
bool ReadNumberText(const std::wstring& text, double& value);
// Reads up to count white-space separated numbers from text as "%lf %lf ..." would; stops at the
// first text that is not a number. Returns how many were read; out[i] beyond that is untouched.
int ScanDoubles(const std::wstring& text, double* out, int count);

// Splits text into items (see the list form). out emptied; text trimmed of blanks. Empty
// separators mean ",;)". With the separators "\r\n" or " " the whole text is split; otherwise it
// must begin with '(' and end with ')' (else false, out empty) and splitting starts after '('.
// Runs of separators count as one, so no item is empty (allowEmpty never changes the outcome);
// a closing ')' ends the last item only when ')' is itself a separator.
bool SplitList(const std::wstring& text, const std::wstring& separators, bool allowEmpty, StringArray& out);
// SplitList with the separators ",;)".
bool SplitList(const std::wstring& text, StringArray& out);

// A list of numbers: a text beginning with '(' must end with ')' (else false, out empty); items
// are separated by ',', ';' or ')'; each is read as a decimal number (no number gives 0). An
// empty text, "()" or "(  )" gives an empty list and true.
bool ParseFloatList(const std::wstring& text, std::vector<float>& out);
// The same with every item read as a decimal integer.
bool ParseIntList(const std::wstring& text, std::vector<int>& out);
// The sum of ParseFloatList's values in single precision; 0 when the text does not parse.
float SumFloatList(const std::wstring& text);
// True when text is a list of exactly count numbers, each within [min, max]. False for an empty
// text; "()" is true only for count 0.
bool CheckFloatList(const std::wstring& text, int count, float min, float max);
// False when an output is null; otherwise true, storing the extremes of a non-empty array (an
// empty array leaves both outputs unchanged).
bool GetMinMax(const std::vector<float>& values, float* min, float* max);

// A point list: out emptied; a text beginning with '(' must end with ')' (else false). Points are
// the runs between ';' (runs of ';' count as one); each is read as three ("%lf %lf %lf") or four
// white-space separated numbers, a missing number being 0 and text after the last number ignored.
// A point holding only blanks adds nothing. Returns true.
bool ParseVec3List(const std::wstring& text, std::vector<Vec3>& out);
bool ParseVec4List(const std::wstring& text, std::vector<Vec4>& out);
// The points of a point list as their texts, each as it stands between its ';' (blanks around it
// kept), for a reader that reads each point whole; points holding only blanks are left out. False
// (points empty) when a text beginning with '(' does not end with ')'.
bool SplitPointList(const std::wstring& text, StringArray& points);

// Rows of a table, each row the cells split at ','; the last cell of every row keeps the ')' that
// closed the row ("(a,b;c,d)" gives "a","b)" and "c","d)"). rows is emptied first; a text that is
// not in parentheses gives no rows. The separator arguments are accepted for the callers (";" and
// ",") and do not change the split. Returns true.
bool ParseTable(const std::wstring& text, TableRows& rows, const std::wstring& rowSeparator = L";",
                const std::wstring& cellSeparator = L",");
// Rebuilds each row of the table as n rows: row k holds the cells k, k+n, k+2n, ...
// "(a,b,c,d;e,f,g,h)" with n = 2 gives "(a,c;b,d;e,g;f,h)". Every row of the result ends where
// its source row ends, even when its cell count is not a multiple of n. False (out empty) for
// n < 1 or a text without rows.
bool RegroupTableByStride(const std::wstring& text, std::wstring& out, int n);
// Merges each block of n consecutive rows into one row, column by column:
// "(a,b;c,d;e,f;g,h)" with n = 2 gives "(a,c,b,d;e,g,f,h)". False with an empty out when n < 1,
// the row count is not a multiple of n, or a row of a block has fewer cells than the block's
// first row.
bool TransposeTableBlocks(const std::wstring& text, std::wstring& out, int n);
// One cell of a table whose row 0 is the header: the cell in column column (the last header cell
// equal to it) of the row found by rowKey. A row whose first cell equals rowKey exactly wins;
// otherwise the first row in which rowKey occurs no later than the row's first ',' (the key may be
// only the start of the first cell). "" when any argument is empty or nothing is found.
std::wstring LookupTableCell(const std::wstring& table, const std::wstring& rowKey, const std::wstring& column);

// A catalogue list value such as ("A","B","A") as a line list of distinct items ("A\nB\n").
// The text must be in parentheses (after newlines at both ends are trimmed); else "".
std::wstring CleanListText(const std::wstring& text);
// Every item followed by "\n"; "" for a null array.
std::wstring JoinLines(const StringArray* items);
// The part before the first '#'; the whole text when there is none or it is the first character.
std::wstring CutAtHash(const std::wstring& text);
// The first of the texts that is not empty; "" when all are.
std::wstring FirstNotEmpty(std::initializer_list<std::wstring> texts);
// Index of the first item equal to text exactly; -1 when none.
int FindInArray(const std::wstring& text, const StringArray& items);
// How many characters of text equal c.
int CountChar(const std::wstring& text, wchar_t c);
// Case-sensitive ordering: negative, 0 or positive.
int CompareTexts(const std::wstring& a, const std::wstring& b);
