// The NC data alarms: one table of every alarm the reading and the interpreting of a program can raise,
// with its English and Japanese text, from which the alarm codes are numbered. An alarm is shown to
// the user as alarm 100 + its code (simulation/checks/alarms.h); a text with place holders is filled
// there with the run's values named in its row's comment.
#pragma once

// NC_ALARM_TABLE(X) calls X(name, English text, Japanese text) once per alarm, in the order of the
// codes: the first row is code 1, each further row the next code. A new alarm is one row at the end.
#define NC_ALARM_TABLE(X)                                                                                             \
    /* arc start and end radius differ by R-TOLERANCE or more */                                                      \
    X(NC_ALARM_ARC_RADIUS, "G02/G03 IJK Error - Invalid IJK Value.",                                                  \
      "G02/G03 IJK Error - 始点の半径と終点の半径が大きく異なる")                                                     \
    /* feed move with feed 0 */                                                                                       \
    X(NC_ALARM_ZERO_FEED, "Zero Feedrate!", "送り速度が0です!")                                                       \
    /* no line starts with the end-of-record character (%s: that character) */                                        \
    X(NC_ALARM_NO_START_CODE, "Start Code(%s) is not Fonud !", "開始コード(%s)が見つかりません!")                     \
    /* character outside the allowed set (%d: g_NcAlarmColumn, %c: g_NcAlarmChar) */                                  \
    X(NC_ALARM_BAD_CHARACTER, "%d\"%c\" - Invalid Character!", "%d文字目\"%c\" - 不正文字検出!")                      \
    /* second decimal point in one word (%d: g_NcAlarmColumn) */                                                      \
    X(NC_ALARM_DOUBLE_POINT, "%dth - Double decimal points!", "%d文字目 - 小数点重複!")                               \
    /* cutter compensation: over offset, reversed arc (%d: the line) */                                               \
    X(NC_ALARM_RADIUS_OFFSET, "Over Offset - Reverse Arc!(%dLine)", "過剰オフセット - 円弧が反転!(%d行目)")           \
    /* catalogue text only (%d: the line) */                                                                          \
    X(NC_ALARM_OVER_OFFSET, "Over Offset - Alarm(%dLine)", "過剰オフセット - アラーム(%d行目)")                       \
    /* rotary 1 moves while locked (%c: its letter, %d: the line) */                                                  \
    X(NC_ALARM_ROTARY1_LOCKED, "%c-Axis Lock(%d行目)", "%c軸Lock中!(%dLine)")                                         \
    /* rotary 2 moves while locked (%c: its letter, %d: the line) */                                                  \
    X(NC_ALARM_ROTARY2_LOCKED, "%c-Axis Lock(%d行目)", "%c軸Lock中!(%dLine)")                                         \
    /* a word's number indexes a table (work offset row, Q parameter, tool offset, feed table, reference */           \
    /* point) outside the table, or a rotary angle of absurd magnitude */                                             \
    X(NC_ALARM_WORD_OUT_OF_RANGE, "Word value out of range", "ワードの値が範囲外です")                                \
    /* a called sub-program file cannot be opened, or the called number or name is not indexed */                     \
    X(NC_ALARM_SUBPROGRAM_NOT_FOUND, "Subprogram not found", "サブプログラムが見つかりません")                        \
    /* no rotary solution reaches the commanded tool axis (vector mode, tool-axis path records); the */               \
    /* rotary axes keep their angles */                                                                               \
    X(NC_ALARM_TOOL_AXIS_OUT_OF_REACH, "Tool axis out of reach of the rotary axes", "回転軸で工具軸方向に届きません") \
    /* inch input is not simulated (an inch program would come out 25.4 times too small); the run stops */            \
    /* at the block (%s: the dialect's word that asked for inches, g_InchInputWord) */                                \
    X(NC_ALARM_INCH_INPUT, "Inch input (%s) is not supported", "インチ入力 (%s) には対応していません")                \
    /* a line of a file holds more characters than the line buffer: refused whole (no part of it runs) */             \
    X(NC_ALARM_LINE_TOO_LONG, "Line too long - over 1022 characters", "1行が1022文字を超えています")                  \
    /* a file that is no single-byte text (UTF-16, a NUL byte) */                                                     \
    X(NC_ALARM_NOT_TEXT, "Not a text file (UTF-16 or binary data)",                                                   \
      "テキストファイルではありません(UTF-16またはバイナリ)")                                                         \
    /* the main program holds nothing but blanks and line ends */                                                     \
    X(NC_ALARM_EMPTY_PROGRAM, "The NC program is empty", "NCデータが空です")                                          \
    /* a file ended before the size it had when its reading began (cut while the run read it) */                      \
    X(NC_ALARM_FILE_SHORTENED, "The NC file was shortened while it was read",                                         \
      "読み込み中にNCファイルが短くなりました")                                                                       \
    /* a sub-program call beyond the deepest level (a sub-program that calls itself ends here) */                     \
    X(NC_ALARM_NESTING_TOO_DEEP, "Subprograms nested deeper than 4 levels",                                           \
      "サブプログラムの呼び出しが4重を超えています")                                                                  \
    /* a jump (GOTO) whose label its program does not hold after it (g_JumpLabel; the alarm names the */              \
    /* jump's line) */                                                                                                \
    X(NC_ALARM_JUMP_TARGET_NOT_FOUND, "Jump target not found", "ジャンプ先が見つかりません")

// NcAlarmCode: 0 none, then the table's rows numbered from 1; NC_ALARM_COUNT is one past the last.
#define NC_ALARM_ENUMERATOR(name, english, japanese) name,
enum NcAlarmCodeValue { NC_ALARM_NONE = 0, NC_ALARM_TABLE(NC_ALARM_ENUMERATOR) NC_ALARM_COUNT };
#undef NC_ALARM_ENUMERATOR

struct NcAlarmTexts {
    const char* english;
    const char* japanese;
};
// The table's texts by code (entry 0, NC_ALARM_NONE, has none: both null).
extern const NcAlarmTexts kNcAlarmTexts[NC_ALARM_COUNT];
