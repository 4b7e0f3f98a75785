// Dialect keyword blocks (SIEMENS, HEIDENHAIN, OSP): the keyword words the block interpreter tries
// before its plain letters, the keyword parsers they use, and the SIEMENS orientation values they fill.
#pragma once

// Result of a keyword handler: no keyword at the position, the keyword was read (the pass goes on
// behind it), or the keyword was read and the rest of the line is not read.
enum DialectWordResult { DIALECT_WORD_NONE = 0, DIALECT_WORD_READ = 1, DIALECT_WORD_ENDS_SCAN = 2 };

// SIEMENS orientation of the tool (ORIEULER / ORIRPY angles, A3= B3= C3= vector).
extern double g_OrientationAngles[3];
extern double g_OrientationVector[3];
extern double g_OrientationNormalValue;  // the last A4= ... C5= value

// Each takes the position (on the first character of the keyword; moved past what was read) and the
// line, and returns a DialectWordResult.
// SIEMENS "TRAORI", "TRAFOOF", "T=" and HEIDENHAIN "TOOL CALL" (chain entry T).
int ReadDialectToolWord(int* position, const char* line);
// HEIDENHAIN L, "CALL PGM", "CYCL DEF", "CYCL CALL", C; "BLK", "BEGIN PGM", "END PGM", "STOP".
int ReadHeidenhainKeyword(int* position, const char* line);
// HEIDENHAIN RL, RR, R0; DR; F MAX; "PLANE ".
int ReadHeidenhainLetterWord(int* position, const char* line);
// SIEMENS A2= ... C5=, "CYCLE800", "CYCLE832", "ORIEULER", "ORIRPY", SUPA.
int ReadSiemensKeyword(int* position, const char* line);
// OSP "PAB=", "PAC=", "PAT=" of a G353 / G354 block (position on the A after the P).
int ReadOspHeadAngleWord(int* position, const char* line);
// OSP "CALL".
int ReadOspCallWord(int* position, const char* line);

// 1 when the readers know keyword (as they write it: "SUPA", "TOOL CALL", "GOTO"). Every keyword is
// known, except the one the tests of the reading switch off (null: none): its text is then what the
// reader does not take, which the block pass names as unread.
int IsKeywordKnown(const char* keyword);
void SetKeywordUnknownForTest(const char* keyword);

// The keyword parsers. None reads beyond the line feed (or the NUL) of its line.
// HEIDENHAIN "CYCL DEF" (position behind the keyword): datum shift 7.x, cycle 247 (Q339), cycles 200
// to 209. A work offset entry outside the table raises the word range alarm and changes nothing.
void ParseCyclDef(int* position, const char* line);
// HEIDENHAIN datum table row n (CYCL DEF 7.1 #n) with the word at column (1-based): selected and
// applied as a datum shift (a later X+0 brings the base datum back); outside the table the word range
// alarm.
void SelectDatumEntry(int n, int column);
// HEIDENHAIN preset n (cycle 247's Q339) with the word at column (1-based): selected and applied as
// the datum that later datum shifts count from; outside the table the word range alarm.
void SelectDatumPreset(int n, int column);
// HEIDENHAIN "PLANE " (position behind it): SPATIAL with SPA, SPB, SPC (a missing one is 0) and SEQ,
// or RESET.
void ParsePlaneFunction(int* position, const char* line);
// SIEMENS "CYCLE800(" (position behind the bracket) into g_Cycle800Parameters; 1 when a plane was
// given, 0 when the call cancels it.
int ParseCycle800(int* position, const char* line);
// OSP "CALL OO88" (position behind OO88): work offset entry PP from entry PH (the current entry when
// PH is not given) with the shifts PX, PY, PZ, turned with the table by the angles; PP becomes the
// active entry. PH or PP outside the table raises the word range alarm and changes nothing.
void ApplyOspTableWorkOffsetCall(int* position, const char* line);
