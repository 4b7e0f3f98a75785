// The alarm catalogue and its output: texts by code with their run-dependent variants, the message
// box or macro-log line, and the texts naming the tool of a mounted set.
#include "simulation/checks/alarms.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/modal_values.h"
#include "machine_setup/machine/stroke_limits.h"
#include "machine_setup/settings/display_settings.h"
#include "machine_setup/settings/part_pair_checks.h"
#include "machine_setup/tools/tool_table.h"
#include "nc/interpreter_state.h"
#include "nc/motion_delivery.h"
#include "nc/nc_alarms.h"
#include "nc/subprograms.h"
#include "platform/ui/message_box.h"
#include "platform/ui/shell_services.h"
#include "simulation/checks/mounted_tools.h"
#include "simulation/run_state.h"

namespace {

struct AlarmTextPair {
    int code;
    const char* english;
    const char* japanese;
};

// Texts of the run alarms without a variant or place holder, by code.
const AlarmTextPair kPlainAlarms[] = {
    {2, "Arbor interfered.", "工具保持具が干渉しました"},
    {3, "Cut in an invalid part of tool length.", "有効刃長を越えて切削しました"},
    {4, "Cut in an invalid part of bottom.", "内径の無効部分で切削しました"},
    {5, "Tool side (*tapa*) interfered.", "工具側テーパ部が干渉しました"},
    {6, "RAPID Interference(Too fast Feedrate).", "早送り干渉(送り速度が速すぎます)"},
    {7, "Too heavy Cutting. Tool was dameged.", "工具が過負荷で破損しました"},
    {8, "Attachment interfered", "アタッチメントが干渉しました"},
    {9, "Spindle Stop", "主軸回転停止中に干渉しました"},
};

// The variants of alarm 1: in no run (a jog or a placement), with G00 mode 9, else in a run.
const AlarmTextPair kToolDamagedTexts[3] = {
    {ALARM_TOOL_DAMAGED, "The tool was dameged.", "工具が干渉しました"},
    {ALARM_TOOL_DAMAGED, "G00 interference or it's possible", "G00干渉、もしくはその可能性あり"},
    {ALARM_TOOL_DAMAGED, "The tool was dameged. (G00 interference)", "工具が破損しました(G00干渉)"},
};
// The variants of alarm 10: the speed below the checked range, or above it.
const AlarmTextPair kSpindleSpeedTexts[2] = {
    {ALARM_SPINDLE_SPEED, "Low Spindle Speed", "主軸回転数が指定範囲より少ないです"},
    {ALARM_SPINDLE_SPEED, "Over Spindle Speed", "主軸回転数が指定範囲を超えています"},
};

const char kJapaneseJumpHint[] = " --- Jキーで干渉位置と往復";

void Copy(char* out, const char* text) { std::snprintf(out, ALARM_TEXT_SIZE, "%s", text); }
void CopyPair(const AlarmTextPair& texts, char* english, char* japanese)
{
    Copy(english, texts.english);
    Copy(japanese, texts.japanese);
}

// Japanese tool-change texts of alarms 1, 2, 4 and 5 while a mounted set changes tools (null: none).
const char* ToolChangeJapaneseFormat(int code)
{
    switch (code) {
    case 1:
        return g_G00Mode == 9 ? "工具交換(T%02d→T%02d)中にT%02dがG00干渉、もしくはその可能性あり\n"
                              : "工具交換(T%02d→T%02d)中にT%02dが干渉\n";
    case 2: return "工具交換(T%02d→T%02d)中にT%02dの工具保持具が干渉しました\n";
    case 4: return "工具交換(T%02d→T%02d)中にT%02dの内径無効部分で切削しました\n";
    case 5: return "工具交換(T%02d→T%02d)中にT%02dの工具側テーパー部が干渉しました\n";
    default: return nullptr;
    }
}

// The part pair of alarm code when a tool of a mounted set can raise it, else -1.
int FindMountedSetPair(int code)
{
    const int pair = FindPartPairCheckByAlarm(code);
    return pair >= 0 && kPartPairChecks[pair].mountedResult != 0 ? pair : -1;
}

// Alarm code is one a mounted set's tool raises (ATTACHMENT, or a pair it can touch), the spindle tool
// belongs to a mounted set and no other tool of the set shares its position.
int IsMountedSetAlarm(int code)
{
    if (code != ALARM_ATTACHMENT && FindMountedSetPair(code) < 0) return 0;
    return SpindleReportsAsMountedSet() && !g_MountedToolSharesPosition;
}

// The English and Japanese texts of an NC alarm row with its place holders filled by values.
template <typename... Values>
void FillBothTexts(const NcAlarmTexts& t, char* english, char* japanese, Values... values)
{
    std::snprintf(english, ALARM_TEXT_SIZE, t.english, values...);
    std::snprintf(japanese, ALARM_TEXT_SIZE, t.japanese, values...);
}

// The texts of NC alarm code (1 to NC_ALARM_COUNT - 1): the table's, with the run's values in their
// place holders, and for a call or a jump that found nothing what it looked for.
void FormatNcAlarmTexts(int code, char* english, char* japanese)
{
    const NcAlarmTexts& t = kNcAlarmTexts[code];
    const char eor[2] = {g_EndOfRecordChar, '\0'};
    switch (code) {
    case NC_ALARM_NO_START_CODE: return FillBothTexts(t, english, japanese, eor);
    case NC_ALARM_BAD_CHARACTER: return FillBothTexts(t, english, japanese, g_NcAlarmColumn, g_NcAlarmChar);
    case NC_ALARM_DOUBLE_POINT: return FillBothTexts(t, english, japanese, g_NcAlarmColumn);
    case NC_ALARM_RADIUS_OFFSET:
    case NC_ALARM_OVER_OFFSET: return FillBothTexts(t, english, japanese, g_NcLineNumber);
    case NC_ALARM_ROTARY1_LOCKED: return FillBothTexts(t, english, japanese, g_Rotary1Letter, g_NcLineNumber);
    case NC_ALARM_ROTARY2_LOCKED: return FillBothTexts(t, english, japanese, g_Rotary2Letter, g_NcLineNumber);
    case NC_ALARM_INCH_INPUT: return FillBothTexts(t, english, japanese, g_InchInputWord);
    default: break;
    }
    // A sub-program that was not found is named with what the call looked for and where.
    std::string searchEnglish, searchJapanese;
    if (code == NC_ALARM_SUBPROGRAM_NOT_FOUND) DescribeSubprogramSearch(&searchEnglish, &searchJapanese);
    // A jump whose label is not found: the label, searched from the jump to its program's end.
    if (code == NC_ALARM_JUMP_TARGET_NOT_FOUND) {
        searchEnglish = std::string(g_JumpLabel) + " (looked for after the jump, to the program's end)";
        searchJapanese = std::string(g_JumpLabel) + " (ジャンプの後からプログラムの終わりまで探しました)";
    }
    if (searchEnglish.empty()) {
        Copy(english, t.english);
        Copy(japanese, t.japanese);
    } else {
        std::snprintf(english, ALARM_TEXT_SIZE, "%s: %s", t.english, searchEnglish.c_str());
        std::snprintf(japanese, ALARM_TEXT_SIZE, "%s: %s", t.japanese, searchJapanese.c_str());
    }
}

void WriteMacroLogLine(const char* text)
{
    if (g_MacroLog == nullptr) return;
    // The entry joins the run's record, which keeps one line: a text's own line end is left out.
    const size_t length = std::strcspn(text, "\r\n");
    char place[300];
    FormatRunPlace(place, sizeof place);
    std::fprintf(g_MacroLog, "(%s) - %.*s", place, static_cast<int>(length), text);
    std::fflush(g_MacroLog);
}

}  // namespace

void FormatRunPlace(char* out, int size)
{
    if (size <= 0) return;
    const int levels = MAX_CALL_LEVELS;
    const int depth = g_SubprogramDepth;
    if (depth <= 0 || depth > levels) {
        std::snprintf(out, static_cast<size_t>(size), "%d", g_NcLineNumber);
        return;
    }
    // The name as the call wrote it, without a line end or another character that would split the record.
    std::string name = g_SubprogramCallNames[depth - 1];
    for (char& c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    std::snprintf(out, static_cast<size_t>(size), "%s:%d", name.c_str(), CurrentPlaceLine());
}

int FormatAlarmTexts(int code, char* english, char* japanese)
{
    english[0] = japanese[0] = '\0';
    if (code > ALARM_NC_BASE && code < ALARM_NC_BASE + NC_ALARM_COUNT) {
        FormatNcAlarmTexts(code - ALARM_NC_BASE, english, japanese);
        return 1;
    }
    for (const AlarmTextPair& a : kPlainAlarms) {
        if (a.code == code) {
            CopyPair(a, english, japanese);
            return 1;
        }
    }
    const int pair = FindPartPairCheckByAlarm(code);
    if (pair >= 0) {
        Copy(english, kPartPairChecks[pair].alarmEnglish);
        Copy(japanese, kPartPairChecks[pair].alarmJapanese);
        return 1;
    }
    switch (code) {
    case ALARM_TOOL_DAMAGED: {
        const int variant = LoadRunFlag(g_RunMode) == RUN_IDLE ? 0 : g_G00Mode == 9 ? 1 : 2;
        CopyPair(kToolDamagedTexts[variant], english, japanese);
        return 1;
    }
    case ALARM_SPINDLE_SPEED:
        CopyPair(kSpindleSpeedTexts[g_SpindleSpeed < g_SpindleCheckLimit1 ? 0 : 1], english, japanese);
        return 1;
    case ALARM_OVER_STROKE:
        std::snprintf(english, ALARM_TEXT_SIZE, "Over Stroke of %c-axis!", g_OvertravelAxisLetter);
        std::snprintf(japanese, ALARM_TEXT_SIZE, "%c軸の可動範囲を越えました!", g_OvertravelAxisLetter);
        return 1;
    default: return 0;
    }
}

void OutputAlarmText(WindowHandle owner, int toMacroLog, const char* body, const char* englishText,
                     const char* japaneseText)
{
    const char* text = g_EnglishUi ? englishText : japaneseText;
    if (toMacroLog) {
        WriteMacroLogLine(text);
        return;
    }
    ShowUiMessageBox(owner, body != nullptr ? body : "", text, MB_OK | MB_TOPMOST);
}

void ShowAlarm(WindowHandle owner, int toMacroLog, const char* body, int code)
{
    if (IsMountedSetAlarm(code)) {
        ShowToolChangeInterference(owner, toMacroLog, code);
        return;
    }
    char english[ALARM_TEXT_SIZE], japanese[ALARM_TEXT_SIZE];
    if (!FormatAlarmTexts(code, english, japanese)) return;
    if (code == ALARM_NC_BASE + NC_ALARM_NO_START_CODE && toMacroLog) {
        // The macro log spells the English text of a missing start code its own way.
        char eor[2] = {g_EndOfRecordChar, '\0'};
        std::snprintf(english, sizeof english, "Start Code(%s) is Not Found !", eor);
    }
    const char* toolChange =
        g_ToolChangeInProgress && (code != ALARM_TOOL_DAMAGED || LoadRunFlag(g_RunMode) != RUN_IDLE)
            ? ToolChangeJapaneseFormat(code)
            : nullptr;
    if (toolChange != nullptr) {
        std::snprintf(japanese, sizeof japanese, toolChange, g_PreviousTool, g_SpindleToolNumber, g_SpindleToolNumber);
    } else if (code == ALARM_TOOL_DAMAGED && LoadRunFlag(g_RunMode) != RUN_IDLE && !toMacroLog) {
        std::strncat(japanese, kJapaneseJumpHint, sizeof japanese - std::strlen(japanese) - 1);
    }
    OutputAlarmText(owner, toMacroLog, body, english, japanese);
}

void ShowToolChangeInterference(WindowHandle owner, int toMacroLog, int code)
{
    int m = -1;
    for (int k = 0; k < g_MountedToolCount && k < MAX_MOUNTED_TOOLS; ++k) {
        const int t = g_MountedTools[k];
        if (t >= 0 && t < MOUNTED_TOOL_RESULT_SLOTS && g_MountedToolResults[t].code != 0) {
            m = t;
            break;
        }
    }
    if (m < 0) return;
    char englishCaption[ALARM_TEXT_SIZE] = "KUSHIHA interfered";
    char japaneseCaption[ALARM_TEXT_SIZE] = "くし刃干渉";
    const int pair = FindMountedSetPair(code);
    if (pair >= 0) {
        const PairTargetInfo& target = FindPairTarget(kPartPairChecks[pair].target);
        std::snprintf(englishCaption, sizeof englishCaption, "KUSHIHA and %s interfered", target.name);
        std::snprintf(japaneseCaption, sizeof japaneseCaption, "くし刃と%sの干渉", target.japanese);
    }
    const int p = g_PreviousTool, s = g_SpindleToolNumber;
    char body[ALARM_TEXT_SIZE];
    if (g_MountedToolResults[m].toolChange) {
        if (g_EnglishUi) {
            std::snprintf(body, sizeof body, "T%02d interference during tool change(T%02d→T%02d).\n", m, p, s);
        } else {
            std::snprintf(body, sizeof body, "工具交換(T%02d→T%02d)中にT%02dが干渉\n", p, s, m);
        }
    } else if (LoadRunFlag(g_RunMode) > RUN_IDLE) {
        if (g_EnglishUi) {
            std::snprintf(body, sizeof body, "T%02d interference during cutting by T%02d.\n", m, s);
        } else {
            std::snprintf(body, sizeof body, "T%02dによる加工動作中にT%02dが干渉\n", s, m);
        }
    } else if (s == 0) {
        if (g_EnglishUi) {
            std::snprintf(body, sizeof body, "T%02d interference when tool isn't chosen.\n", m);
        } else {
            std::snprintf(body, sizeof body, "工具未選択状態でT%02dが干渉\n", m);
        }
    } else if (g_EnglishUi) {
        std::snprintf(body, sizeof body, "T%02d interference in selecting T%02d\n", m, s);
    } else {
        std::snprintf(body, sizeof body, "T%02d選択状態でT%02dが干渉\n", s, m);
    }
    const char* caption = g_EnglishUi ? englishCaption : japaneseCaption;
    if (toMacroLog) {
        WriteMacroLogLine(caption);
        return;
    }
    ShowUiMessageBox(owner, body, caption, MB_OK | MB_TOPMOST);
}
