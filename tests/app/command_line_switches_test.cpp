// The switch table as a user meets it: -h, --help and --version of the real program answer on standard
// output in the interface's language and do nothing else (no window is looked for, no file of the folder
// is read into a run, written or made, whatever else the line asks); the usage names every switch the
// parser knows; and the reference in docs/ names every switch, macro keyword, tool-table keyword and
// check the program reads, so that the reference cannot fall behind the tables.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "../scoped_temp_folder.h"
#include "app/command_line_internal.h"
#include "app/command_line_switches.h"
#include "app/macro_keywords.h"
#include "machine_setup/settings/display_settings.h"
#include "machine_setup/settings/part_pair_checks.h"
#include "machine_setup/tools/tool_table.h"
#include "tests/test_files.h"

#include <dirent.h>

namespace {

const std::string kSource = std::string(QUMBRA_SOURCE_DIR) + "/";

// Name, size and modification time of every file in folder.
std::map<std::string, std::string> ListFolder(const std::string& folder)
{
    std::map<std::string, std::string> files;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return files;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat info {};
        stat((folder + "/" + name).c_str(), &info);
        files[name] = std::to_string(info.st_size) + " " + std::to_string(info.st_mtim.tv_sec) + "." +
                      std::to_string(info.st_mtim.tv_nsec);
    }
    closedir(dir);
    return files;
}

struct Answer {
    int exitCode;
    std::string out;
    std::string err;
};

// Runs the program in folder with arguments and a display that does not exist (a program that looked
// for one would say so on standard error); its output is kept outside the folder.
Answer RunProgram(const std::string& folder, const std::string& arguments, const ScopedTempFolder& outputs)
{
    const std::string command = "cd '" + folder + "' && DISPLAY=:9999 " + QUMBRA_BINARY + " " + arguments + " > '" +
                                outputs.File("out.txt") + "' 2> '" + outputs.File("err.txt") + "'";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1000, ReadText(outputs.File("out.txt")),
            ReadText(outputs.File("err.txt"))};
}

// The pieces of a usage form that a reader looks up: "-V, -V5" and "-X1 .. -X6" name several.
std::vector<std::string> FormPieces(const std::string& form)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start < form.size()) {
        size_t comma = form.find(", ", start), dots = form.find(" .. ", start);
        const size_t end = std::min(comma, dots);
        pieces.push_back(form.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + (end == comma ? 2 : 4);
    }
    return pieces;
}

// text in backticks in a markdown text, a "|" written "\|" as a table cell must.
bool NamesInCode(const std::string& doc, std::string text)
{
    for (size_t p = text.find('|'); p != std::string::npos; p = text.find('|', p + 2)) text.insert(p, "\\");
    return doc.find("`" + text + "`") != std::string::npos;
}

// A keyword in backticks, alone or followed by its arguments ("`LENGTH L[;s]`").
bool NamesKeyword(const std::string& doc, const std::string& keyword)
{
    return doc.find("`" + keyword + "`") != std::string::npos || doc.find("`" + keyword + " ") != std::string::npos;
}

TEST(InformationRequest, WholeArgumentsOnly)
{
    const struct {
        const char* line;
        int request;
    } cases[] = {
        {"", INFORMATION_NONE},
        {"-X6 pocket.nc", INFORMATION_NONE},
        {"--help", INFORMATION_USAGE},
        {"-h", INFORMATION_USAGE},
        {"-H", INFORMATION_USAGE},
        {"-Iqumbra.ini -X6 pocket.nc -h", INFORMATION_USAGE},
        {"--version", INFORMATION_VERSION},
        {"  --VERSION  -h", INFORMATION_VERSION},
        {"-h --version", INFORMATION_USAGE},
        {"-hx -help --helpful -Vh", INFORMATION_NONE},  // no whole request
        {"\"-h\" \"my --help.nc\"", INFORMATION_NONE},  // quoted: file names
        {"\"-Oa b.dme\" --version", INFORMATION_VERSION},
    };
    for (const auto& c : cases) EXPECT_EQ(FindInformationRequest(c.line), c.request) << c.line;
}

TEST(CommandLineUsage, EverySwitchLetterOfTheParserIsInTheUsage)
{
    std::string usage;
    for (int i = 0; const SwitchUsage* row = GetSwitchUsage(i); ++i) {
        usage += std::string(row->form) + "\n";
        EXPECT_GT(std::strlen(row->english), 0u) << row->form;
        EXPECT_GT(std::strlen(row->japanese), 0u) << row->form;
    }
    for (int c = 32; c < 127; ++c) {
        const char letter = static_cast<char>(c);
        if (FindSwitchBody(letter) == nullptr) continue;
        const char upper = static_cast<char>(std::toupper(c));
        EXPECT_NE(usage.find(std::string("-") + upper), std::string::npos) << "switch -" << letter;
    }
    // Letters that are no switch stay skipped, as they always were.
    for (char letter : {'A', 'B', 'E', 'H', 'J', 'L', 'Q', 'R', 'U', 'W', 'Y', 'Z', '-'})
        EXPECT_EQ(FindSwitchBody(letter), nullptr) << letter;
}

TEST(CommandLineUsage, HelpAndVersionAnswerAndTouchNothing)
{
    if (access(QUMBRA_BINARY, X_OK) != 0) GTEST_SKIP() << QUMBRA_BINARY << " is not built";
    ScopedTempFolder job("qumbra_usage_"), outputs("qumbra_usage_out_");
    for (const char* name : {"qumbra.ini", "demo.ttl", "fanuc_demo.ctl", "vmc3.mtl", "pocket.nc"})
        WriteText(job.File(name), ReadText(kSource + "examples/" + name));
    WriteText(job.File("qumbra.log"),
              "2026/01/01 00:00:00\xEF\xBC\x9A"
              "earlier.nc\n");
    const auto before = ListFolder(job.path);

    // Japanese without the message file; every switch of the table is printed.
    Answer japanese = RunProgram(job.path, "-h", outputs);
    EXPECT_EQ(japanese.exitCode, 0);
    EXPECT_EQ(japanese.err, "");
    EXPECT_EQ(japanese.out.rfind("使い方: qumbra", 0), 0u) << japanese.out;
    for (int i = 0; const SwitchUsage* row = GetSwitchUsage(i); ++i) {
        EXPECT_NE(japanese.out.find(std::string("  ") + row->form), std::string::npos) << row->form;
        EXPECT_NE(japanese.out.find(std::string(row->japanese).substr(0, 12)), std::string::npos) << row->form;
    }

    // A run asked for beside the request is not carried out: no log record, no save, no settings.
    const std::string run = "-Iqumbra.ini -X6 \"-D(100,80,0,0,0,-25)\" -Ocut.dme pocket.nc ";
    const struct {
        const char* arguments;
        const char* starts;
    } cases[] = {
        {"--help", "使い方: qumbra"},
        {"--version", "QUMBRA5000 Version 5.0\n"},
        {"-h", "使い方: qumbra"},
    };
    for (const auto& c : cases) {
        for (const std::string& line : {std::string(c.arguments), run + c.arguments}) {
            SCOPED_TRACE(line);
            const Answer answer = RunProgram(job.path, line, outputs);
            EXPECT_EQ(answer.exitCode, 0);
            EXPECT_EQ(answer.err, "");
            EXPECT_EQ(answer.out.rfind(c.starts, 0), 0u) << answer.out;
            EXPECT_EQ(ListFolder(job.path), before);
        }
    }

    // English with the message file, and the pointer to the full reference.
    WriteText(job.File("qumbra5000.mes"), ReadText(kSource + "resources/qumbra5000.mes"));
    const Answer english = RunProgram(job.path, "--help", outputs);
    EXPECT_EQ(english.exitCode, 0);
    EXPECT_EQ(english.out.rfind("Usage: qumbra [file ...] [switch ...]\n", 0), 0u) << english.out;
    for (int i = 0; const SwitchUsage* row = GetSwitchUsage(i); ++i) {
        const std::string first = std::string(row->english).substr(0, std::string(row->english).find('\n'));
        EXPECT_NE(english.out.find(first), std::string::npos) << row->form;
    }
    EXPECT_NE(english.out.find("docs/reference.md"), std::string::npos);
    // The version is the version dialog's.
    EXPECT_EQ(RunProgram(job.path, "--version", outputs).out, "QUMBRA5000 Version 5.0\n");
}

TEST(Reference, NamesEverySwitchKeywordAndCheckTheProgramReads)
{
    const std::string doc = ReadText(kSource + "docs/reference.md");
    ASSERT_FALSE(doc.empty());
    EXPECT_NE(ReadText(kSource + "README.md").find("docs/reference.md"), std::string::npos)
        << "the README links the reference";
    for (int i = 0; const SwitchUsage* row = GetSwitchUsage(i); ++i) {
        for (const std::string& piece : FormPieces(row->form)) EXPECT_TRUE(NamesInCode(doc, piece)) << piece;
    }
    for (int i = 0; const char* keyword = GetMacroKeyword(i); ++i)
        EXPECT_TRUE(NamesKeyword(doc, keyword)) << "macro keyword " << keyword;
    EXPECT_TRUE(NamesKeyword(doc, "CONTINUE"));
    for (int i = 0; const char* keyword = GetToolTableKeyword(i); ++i)
        EXPECT_TRUE(NamesKeyword(doc, keyword)) << "tool table keyword " << keyword;
    // The checks' own keys; each part-pair check by its part and its target.
    for (int i = 0; i < g_CheckKeysCount; ++i) {
        const std::string key = g_CheckKeys[i].key;
        const size_t dash = key.find('-');
        const size_t check = key.rfind(" CHECK");
        const bool pair = i >= g_CheckKeysCount - PART_PAIR_CHECK_COUNT;
        if (!pair) {
            EXPECT_TRUE(NamesKeyword(doc, key)) << "check " << key;
            continue;
        }
        ASSERT_NE(dash, std::string::npos);
        EXPECT_TRUE(NamesKeyword(doc, key.substr(0, dash))) << key;
        EXPECT_TRUE(NamesKeyword(doc, key.substr(dash + 1, check - dash - 1))) << key;
    }
}

}  // namespace
