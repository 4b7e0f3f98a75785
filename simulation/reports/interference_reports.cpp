// The interference reports: the summary and detailed lists, the status-bar text of the pause reasons
// and the interference-code tags of the tool-length results. The reasons themselves are recorded by
// the stop rules (g_StopReasonFlags); the position of a detailed line comes from the run thread.
#include "simulation/reports/interference_reports.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "machine_setup/settings/display_settings.h"
#include "machine_setup/settings/settings_file.h"
#include "nc/interpreter_state.h"
#include "nc/motion_delivery.h"
#include "nc/nc_line_reader.h"
#include "platform/os/process.h"
#include "platform/os/sound.h"
#include "platform/ui/repaint_requests.h"
#include "platform/ui/shell_services.h"
#include "simulation/checks/check_flags.h"
#include "simulation/kernel/cutting.h"
#include "work_model/work_state.h"

int g_DetailedInterferenceReport = 0;
char g_InterferenceKindsText[INTERFERENCE_KINDS_TEXT_SIZE] = "";
int g_InterferenceEntries = 0;
int g_InterferenceReportLost = 0;

namespace {

// The name of a part pair as the reports write it: the target alone for the tool's body, else the
// part, "vs" and the target.
std::string PairName(const PartPairCheck& pair)
{
    std::string name = FindPairTarget(pair.target).name;
    return pair.part == PAIR_PART_TOOL ? name : std::string(kPairParts[pair.part].name) + "vs" + name;
}

// The rows of kPartPairChecks in the detailed list's order: by part in PairPart order (TOOL, ARBOR,
// HEAD, HEAD1, HEAD2), within a part by target in PairTarget order (WORK, VICE, TABLE, TABLE1, TABLE2,
// BASIC).
struct DetailedOrder {
    int rows[PART_PAIR_CHECK_COUNT];
    int count;
};

constexpr DetailedOrder MakeDetailedOrder()
{
    DetailedOrder order = {};
    int n = 0;
    for (int part = 0; part < PAIR_PART_COUNT; ++part) {
        for (const PairTargetInfo& target : kPairTargets) {
            const int row = FindPartPairCheck(part, target.target);
            if (row >= 0 && n < PART_PAIR_CHECK_COUNT) order.rows[n++] = row;
        }
    }
    order.count = n;
    return order;
}
constexpr DetailedOrder kDetailedOrder = MakeDetailedOrder();
static_assert(kDetailedOrder.count == PART_PAIR_CHECK_COUNT, "a part pair has a part or target without a place");

const char* const kConditionWords[10] = {"RAPID(G00)", "ARBOR",      "OVER LENGTH", "OVER CHIP",   "TAPER",
                                         "TOO FAST",   "ATTACHMENT", "SPINDLE",     "LOW SPINDLE", "OVER SPINDLE"};

// Appends the pair items to list: TOOL targets bare, each further part as its full pair name for the
// first target and ",TARGET" for the others. raised(k) says whether kPartPairChecks[k]
// takes part.
template <typename Raised>
void AppendPairItems(std::string* list, const int* order, const char* separator, Raised raised)
{
    int lastPart = -1;
    for (int n = 0; n < PART_PAIR_CHECK_COUNT; ++n) {
        const PartPairCheck& pair = kPartPairChecks[order[n]];
        if (!raised(order[n])) continue;
        if (pair.part != PAIR_PART_TOOL && pair.part == lastPart) {
            *list += ",";
            *list += FindPairTarget(pair.target).name;
            continue;
        }
        if (!list->empty()) *list += separator;
        *list += PairName(pair);
        lastPart = pair.part;
    }
}

// The summary's kind list from g_StopReasonFlags.
std::string SummaryKindList()
{
    std::string list;
    for (int k = 0; k < 10; ++k) {
        if (g_StopReasonFlags[k] == 0) continue;
        if (!list.empty()) list += " + ";
        list += kConditionWords[k];
    }
    int order[PART_PAIR_CHECK_COUNT];
    for (int k = 0; k < PART_PAIR_CHECK_COUNT; ++k) order[k] = k;
    AppendPairItems(&list, order, " + ",
                    [](int k) { return g_StopReasonFlags[PairStopReason(kPartPairChecks[k])] != 0; });
    return list;
}

int CutCondition(const CutContext& c) { return c.workDefined && c.workState == 0 && g_CutInMove >= 1; }

// 1 when the spindle is out of the SPINDLE CHECK rules (stopped, or M3 outside the limits); *word
// names the failure.
int SpindleFails(const CutContext& c, const char** word)
{
    if (c.spindleState == 0) {
        *word = "SPINDLE";
        return 1;
    }
    if (c.spindleState == 1 && g_SpindleCheckLimitsGiven) {
        if (c.spindleSpeed < g_SpindleCheckLimit1) {
            *word = "LOW SPINDLE";
            return 1;
        }
        if (c.spindleSpeed > g_SpindleCheckLimit2) {
            *word = "OVER SPINDLE";
            return 1;
        }
    }
    return 0;
}

int IsFastMove(const CutContext& c) { return c.motionKind == MOTION_RAPID || c.feed >= g_RapidFeedrate; }

// The detailed list's kind list from the sub-step's flags and the check settings.
std::string DetailedKindList(const CutContext& c)
{
    std::string list;
    auto add = [&list](const char* word) {
        if (!list.empty()) list += "+";
        list += word;
    };
    const int cut = CutCondition(c);
    if (g_InterferenceCheck == 2 && cut && IsFastMove(c)) add(c.motionKind == MOTION_RAPID ? "RAPID(G00)" : "TOO FAST");
    if (c.heightCheck == 3 && g_CheckFlags.length) add("LENGTH");
    if (c.chipWidthCheck == 3 && g_CheckFlags.chip) add("CHIP");
    if (c.arborCheck == 4) {
        if (g_CheckFlags.taper) {
            add("TAPER");
        } else if (g_CheckFlags.attachment) {
            add("ATTACHMENT");
        } else if (g_CheckFlags.arbor) {
            add("ARBOR");
        }
    }
    const char* spindleWord = nullptr;
    if (c.spindleCheck == CHECK_PAUSE && cut && SpindleFails(c, &spindleWord)) add(spindleWord);
    AppendPairItems(&list, kDetailedOrder.rows, "+",
                    [](int k) { return *kPartPairChecks[k].setting == CHECK_PAUSE && g_CheckFlags.pairs[k] != 0; });
    return list;
}

// 1 when the sub-step has a reason in pause setting (the conditions of the stop rules).
int HasPauseReason(const CutContext& c)
{
    const int cut = CutCondition(c);
    const char* word = nullptr;
    if (g_InterferenceCheck == 2 && cut && IsFastMove(c)) return 1;
    if (c.arborCheck == 4 && (g_CheckFlags.arbor || g_CheckFlags.taper || g_CheckFlags.attachment)) return 1;
    if (c.heightCheck == 3 && g_CheckFlags.length) return 1;
    if (c.chipWidthCheck == 3 && g_CheckFlags.chip) return 1;
    for (int k = 0; k < PART_PAIR_CHECK_COUNT; ++k) {
        if (*kPartPairChecks[k].setting == CHECK_PAUSE && g_CheckFlags.pairs[k] != 0) return 1;
    }
    return c.spindleCheck == CHECK_PAUSE && cut && SpindleFails(c, &word);
}

// The NC file's name and extension (no folder).
const char* NcFileName()
{
    const char* name = g_NcFilePath;
    for (const char* p = g_NcFilePath; *p != '\0'; ++p) {
        if (*p == '/' || *p == '\\') name = p + 1;
    }
    return name;
}

void WriteHead(FILE* file, const char* title)
{
    std::fprintf(file, "<<< %s INFORMATION >>>\n--------------", title);
    std::fprintf(file, " (%s)", NcFileName());
}

// The current NC line, with one line end.
void WriteNcLine(FILE* file)
{
    const size_t length = std::strlen(g_NcLineBuffer);
    std::fputs(g_NcLineBuffer, file);
    if (length == 0 || g_NcLineBuffer[length - 1] != '\n') std::fputc('\n', file);
}

// "%d:" with the main program's line, or "%s:%d:" with the sub-program level's name and its own line;
// returns the line number written.
int WritePlace(FILE* file)
{
    if (g_SubprogramDepth > 0) {
        const int level = g_SubprogramDepth - 1;
        const int line = CurrentPlaceLine();
        std::fprintf(file, "%s:%d:", g_SubprogramCallNames[level], line);
        return line;
    }
    std::fprintf(file, "%d:", g_NcLineNumber);
    return g_NcLineNumber;
}

void AppendLimited(char* text, const char* more)
{
    const size_t used = std::strlen(text);
    std::snprintf(text + used, INTERFERENCE_KINDS_TEXT_SIZE - used, "%s", more);
}

}  // namespace

void OpenInterference2Report(const CutContext& context)
{
    if (!HasPauseReason(context)) return;
    FILE* probe = std::fopen(kInterference2ReportName, "r");
    if (probe == nullptr) {
        g_DetailedInterferenceReport = 0;
        return;
    }
    std::fclose(probe);
    g_DetailedInterferenceReport = 1;
    g_InterferenceReportFile = std::fopen(kInterference2ReportName, "w");
    if (g_InterferenceReportFile != nullptr) {
        WriteHead(g_InterferenceReportFile, "INTERFERENCE2");
    } else {
        g_InterferenceReportLost = 1;
    }
    g_LastInterference2Line = 0;
}

void WriteInterference2Entry(const CutContext& context)
{
    FILE* file = g_InterferenceReportFile;
    if (file == nullptr || !g_DetailedInterferenceReport) return;
    const int line = CurrentPlaceLine();
    if (line != g_LastInterference2Line) {
        std::fputc('\n', file);
        g_LastInterference2Line = WritePlace(file);
        WriteNcLine(file);
    }
    std::fprintf(file, "%s:", DetailedKindList(context).c_str());
}

void WriteInterference2Position(int step, int steps, const double* tip, char rotary1Letter, double angle1,
                                char rotary2Letter, double angle2)
{
    FILE* file = g_InterferenceReportFile;
    if (file == nullptr || !g_DetailedInterferenceReport) return;
    std::fprintf(file, "%d/%d:X%fY%fZ%f%c%f%c%f\n", step, steps, tip[0], tip[1], tip[2], rotary1Letter, angle1,
                 rotary2Letter, angle2);
}

void WriteInterferenceReport()
{
    ++g_InterferenceEntries;
    if (!g_DetailedInterferenceReport) {
        if (g_InterferenceReportFile == nullptr) {
            g_InterferenceReportFile = std::fopen(kInterferenceReportName, "w");
            if (g_InterferenceReportFile != nullptr) WriteHead(g_InterferenceReportFile, "INTERFERENCE");
        }
        if (g_InterferenceReportFile != nullptr) {
            std::fprintf(g_InterferenceReportFile, "\n%s\n", SummaryKindList().c_str());
            WritePlace(g_InterferenceReportFile);
            WriteNcLine(g_InterferenceReportFile);
        } else {
            g_InterferenceReportLost = 1;
        }
    }
    g_ToolContactState = 0;
    FormatInterferenceKinds(g_InterferenceKindsText);
    if (g_ShowToolPanel) StoreRunFlag(g_ToolDialogRefresh, 1);
    std::memset(g_StopReasonFlags, 0, sizeof g_StopReasonFlags);
    if (g_SoundOn) PlaySystemSound("SystemHand");
    StoreRunFlag(g_PauseReasonCount, 2);
}

void FormatInterferenceKinds(char* text)
{
    text[0] = '\0';
    const char* collide = g_EnglishUi ? " Collide" : "干渉";
    int count = 0;
    auto addItem = [&](const char* item) {
        ++count;
        if (count == 1) {
            std::snprintf(text, INTERFERENCE_KINDS_TEXT_SIZE, "%s", item);
        } else {
            AppendLimited(text, ",");
            AppendLimited(text, item);
        }
    };
    // Collision items: RAPID(G00), ARBOR, TAPER, ATTACHMENT, then the pairs in index order.
    std::string pairNames[PART_PAIR_CHECK_COUNT];
    const char* collisions[4 + PART_PAIR_CHECK_COUNT];
    int collisionCount = 0;
    for (int k : {0, 1, 4, 6}) {
        if (g_StopReasonFlags[k]) collisions[collisionCount++] = kConditionWords[k];
    }
    for (int k = 0; k < PART_PAIR_CHECK_COUNT; ++k) {
        if (!g_StopReasonFlags[PairStopReason(kPartPairChecks[k])]) continue;
        pairNames[k] = PairName(kPartPairChecks[k]);
        collisions[collisionCount++] = pairNames[k].c_str();
    }
    for (int n = 0; n < collisionCount; ++n) {
        if (count == 2) {
            AppendLimited(text, collide);
            AppendLimited(text, ",etc...");
            return;
        }
        addItem(collisions[n]);
    }
    if (count > 0) AppendLimited(text, collide);
    for (int k : {2, 3, 5, 7, 8, 9}) {
        if (!g_StopReasonFlags[k]) continue;
        if (count == 2) {
            AppendLimited(text, ",etc...");
            return;
        }
        addItem(kConditionWords[k]);
    }
    if (count == 2) {
        const std::string counted = "2)" + std::string(text);
        std::snprintf(text, INTERFERENCE_KINDS_TEXT_SIZE, "%s", counted.c_str());
    }
}

void CloseInterferenceFile()
{
    if (LoadRunFlag(g_PauseReasonCount) > 0) {
        if (LoadRunFlag(g_PauseReasonCount) == 1) WriteInterferenceReport();
        StoreRunFlag(g_PauseReasonCount, 0);
    }
    std::memset(g_StopReasonFlags, 0, sizeof g_StopReasonFlags);
    if (g_InterferenceReportFile != nullptr) {
        if (std::ferror(g_InterferenceReportFile) != 0) g_InterferenceReportLost = 1;
        if (std::fclose(g_InterferenceReportFile) != 0) g_InterferenceReportLost = 1;
        g_InterferenceReportFile = nullptr;
        if (!g_SilentMode && !g_SuppressResultListOpen) {
            OpenWithDefaultApplication(g_DetailedInterferenceReport ? kInterference2ReportName
                                                                    : kInterferenceReportName);
        }
    }
    g_DetailedInterferenceReport = 0;
}

void PrintInterferenceTargetTag(FILE* file, int target)
{
    if (file == nullptr) return;
    std::fputs(FindPairTargetOfCodeDigit(target).name, file);
    std::fputs(")", file);
}

void PrintTaperInterferenceTag(FILE* file)
{
    if (file == nullptr || g_TaperInterferenceCode <= 0) return;
    std::fputs("(TAPERvs", file);
    PrintInterferenceTargetTag(file, g_TaperInterferenceCode % 10);
}

void PrintPartInterferenceTag(FILE* file)
{
    const int code = g_ReportedInterferenceCode;
    if (file == nullptr || code <= 0) return;
    for (const PairPartInfo& part : kPairParts) {
        if (part.codeTens != code / 10) continue;
        std::fprintf(file, "(%svs", part.name);
        PrintInterferenceTargetTag(file, code % 10);
        return;
    }
}
