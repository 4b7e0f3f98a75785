// Macro lines that cannot be carried out as they are written, end to end through the real program with
// the English message file: a file argument missing, unclosed, glued to its keyword or left without a
// name by its path macros; a number that is no number; check letters outside their table; a command
// the frame refuses while a run goes on. Each is refused with a record naming the macro's file and line
// (exit 2), and the macro stops there: no cut or save after it runs on what the line did not set, and
// the user's out.dme stays as it was. A key that starts a run is waited for like the cut it starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/batch_run_support.h"

namespace {

using namespace batch_run_support;

class BatchMacroLines : public BatchCases {};

// The NC program before the refused line, and after it the lines that would cut it and replace out.dme.
const char kBefore[] = "SELECT_NCDATA pocket.nc\n";
const char kAfter[] = "CUT(RESULT) SILENT\nSAVE_WORK out.dme\nEXIT\n";

// The case of a macro whose line 2 is refused: its record and the record of the lines left undone.
RequestCase RefusedLine(const char* name, const std::string& line, const std::string& message)
{
    return {name,
            {{"job.mac", kBefore + line + "\n" + kAfter}},
            std::string(kBox) + " job.mac",
            2,
            {"：job.mac(2) " + line + " - " + message + "\n",
             "：job.mac - The macro stopped at its refused line 2; not carried out: (3) CUT(RESULT) SILENT, (4) "
             "SAVE_WORK out.dme, (5) EXIT\n"}};
}

TEST_F(BatchMacroLines, FileArgumentsThatCannotBeUsed)
{
    const std::string none = "No file is named.";
    RunCases({
        RefusedLine("an unclosed quote", "SELECT_NCDATA \"b.nc",
                    "The closing double quote of the file name is missing."),
        RefusedLine("work unclosed", "LOAD_WORK \"w2.dme", "The closing double quote of the file name is missing."),
        RefusedLine("tool table unclosed", "LOAD_TTL \"missing.ttl",
                    "The closing double quote of the file name is missing."),
        RefusedLine("controller without a name", "LOAD_CTL", none),
        RefusedLine("basic model without a name", "SELECT_BASIC_MODEL \"\"", none),
        RefusedLine("image without a name", "SAVE_IMAGE", none),
        RefusedLine("program without a name", "EXEC", "No program is named."),
        RefusedLine("save without a name", "SAVE_WORK", none),
        RefusedLine("save of an empty name", "SAVE_WORK \"\"", none),
        RefusedLine("save unclosed", "SAVE_WORK \"out.dme", "The closing double quote of the file name is missing."),
        RefusedLine("save of an unknown path macro", "SAVE_WORK $(nosuch)",
                    "The argument leaves no file name (a folder, or a path macro that stands for nothing)."),
        RefusedLine("save into a folder", "SAVE_WORK sub/",
                    "The argument leaves no file name (a folder, or a path macro that stands for nothing)."),
    });
}

TEST_F(BatchMacroLines, NumbersAndLettersAreReadWhole)
{
    const std::string value = "The value cannot be used.";
    RunCases({
        RefusedLine("pitch with a letter O", "SET_PITCH 0.5,1O", value),
        RefusedLine("sleep of letters first", "SLEEP abc3000", value),
        RefusedLine("sleep of no number", "SLEEP nan", value),
        RefusedLine("sleep without a number", "SLEEP", value),
        RefusedLine("sleep below 0", "SLEEP -5", value),
        RefusedLine("checks in lower case", "SET_INTERFERENCE_CHECK    yyyy", "The check letters cannot be used."),
        RefusedLine("checks without letters", "SET_INTERFERENCE_CHECK", "The check letters cannot be used."),
        RefusedLine("a check letter outside its table", "SET_INTERFERENCE_CHECK NOXS",
                    "The check letters cannot be used."),
        RefusedLine("a fifth check letter", "SET_INTERFERENCE_CHECK NNNNN", "The check letters cannot be used."),
        RefusedLine("a pitch list that ends in a comma", "SET_PITCH 0.5,", value),
        RefusedLine("a difference of a margin alone", "DIFF +0.1", "The difference argument cannot be read."),
    });
    // Read whole, a number with its exponent is a number: the sleep is 1000 ms, not 1.
    RunCases({
        {"sleep with an exponent",
         {{"job.mac", std::string(kBefore) + "SLEEP 1e3\n" + kAfter}},
         std::string(kBox) + " job.mac",
         0,
         {},
         1},
        // One blank before the letters reads them all: NOYS, not the S of a fixed column.
        {"checks after one blank",
         {{"job.mac", std::string(kBefore) + "SET_INTERFERENCE_CHECK NNNN\n" + kAfter}},
         std::string(kBox) + " job.mac",
         0,
         {},
         1},
    });
}

// A keyword is a whole word followed by what it takes: the line's end, a blank before its argument,
// "(" before a pitch list, SILENT after CUT(RESULT). A line that only begins with a keyword's letters, or
// holds text after a keyword that takes none, is no command: the macro, read whole first, is refused
// and none of its lines runs (no cut record, out.dme as it was). Letters of either case are a keyword's.
TEST_F(BatchMacroLines, LinesThatOnlyBeginWithAKeywordAreNoCommands)
{
    const struct {
        const char* line;
        const char* needs;  // what the record says the keyword takes ("" for a line no keyword begins)
    } lines[] = {
        {"EXITING", "EXIT takes nothing after it"},
        {"EXIT_IF_ALARM", "EXIT takes nothing after it"},
        {"EXIT now", "EXIT takes nothing after it"},
        {"UNDOALL", "UNDO takes nothing after it"},
        {"UNDO 3", "UNDO takes nothing after it"},
        {"CONTINUED", "CONTINUE takes nothing after it"},
        {"VERIFYX", "VERIFY takes nothing after it"},
        {"VERIFY SILENTLY", "VERIFY SILENT takes nothing after it"},
        {"SET_MACHINE_CHECK yes", "SET_MACHINE_CHECK takes nothing after it"},
        {"CUT(RESULT)x", "CUT(RESULT) takes nothing after it but SILENT"},
        {"CUT(RESULT) SILENTLY", "CUT(RESULT) takes nothing after it but SILENT"},
        {"MINIMIZE_WINDO", ""},
        {"CUT(RESULTS)", ""},
        {"SAVE_WROK out.dme", ""},
        {"SELECT_NCDATAb.nc", "a blank or tab stands between SELECT_NCDATA and its argument"},
        {"SET_WORK_PITCH25", "a blank, a tab or \"(\" stands between SET_WORK_PITCH and its value"},
        {"SET_PITCH0.5,1", "a blank, a tab or \"(\" stands between SET_PITCH and its value"},
    };
    std::vector<RequestCase> cases;
    for (const auto& l : lines) {
        const std::string needs = l.needs[0] != '\0' ? std::string(" (") + l.needs + ")" : "";
        RequestCase c = {l.line,
                         {{"job.mac", kBefore + std::string(l.line) + "\n" + kAfter}},
                         std::string(kBox) + " job.mac",
                         2,
                         {"：job.mac - Line 2 is no macro command: " + std::string(l.line) + needs + "\n"}};
        c.absent = {"pocket.nc"};  // nothing was selected or cut
        cases.push_back(c);
    }
    cases.push_back({"a keyword in small letters",
                     {{"job.mac", std::string(kBefore) + "cut(result) silent\nSAVE_WORK out.dme\nexit\n"}},
                     std::string(kBox) + " job.mac",
                     0,
                     {},
                     1});
    RunCases(cases);
}

// Of many refused lines the first five are named one by one and the rest counted in one record.
TEST_F(BatchMacroLines, ManyRefusedLinesAreNamedFirstAndCounted)
{
    std::string macro = kBefore;
    for (int k = 0; k < 7; ++k) macro += "NO_SUCH_COMMAND " + std::to_string(k) + "\n";
    macro += kAfter;
    RequestCase many = {"seven refused",
                        {{"job.mac", macro}},
                        std::string(kBox) + " job.mac",
                        2,
                        {"：job.mac - Line 6 is no macro command: NO_SUCH_COMMAND 4\n",
                         "：job.mac - 2 more lines cannot be carried out.\n"}};
    many.absent = {"Line 7 ", "Line 8 "};
    RunCases({many});
}

// F5 in a macro starts the cut and the macro waits for it: the save after it saves the cut work, and
// EXIT ends the program after the run, not in it.
TEST_F(BatchMacroLines, AKeyThatStartsARunIsWaitedFor)
{
    RunCases({
        {"KEY F5 then SAVE_WORK",
         {{"keys.mac", "SELECT_NCDATA pocket.nc\nKEY F5\nSAVE_WORK out.dme\nEXIT\n"}},
         std::string(kBox) + " keys.mac",
         0,
         {},
         1,
         "-Iqumbra.ini",
         {" - "}},
        {"KEY F5 then EXIT",
         {{"exit.mac", "SELECT_NCDATA pocket.nc\nKEY F5\nEXIT\n"}},
         std::string(kBox) + " exit.mac",
         0,
         {},
         0,
         "-Iqumbra.ini",
         {" - "}},
        // A second instance of the program has nobody to use it in a batch run, and would outlive it.
        {"KEY X in a batch run",
         {{"second.mac", "KEY X\nEXIT\n"}},
         "-X5 " + std::string(kBox) + " second.mac",
         2,
         {" - A silent or batch run starts no second program.\n"}},
    });
}

}  // namespace
