// The two layout checks CI runs first. The include-graph check of scripts/check_includes.sh passes on
// the repository and fails on a small tree with an upward include (the resources' folder included; between
// machine_setup's sub-folders, unless it is one the check names), with
// the FLTK backend seen from a subsystem, with a toolkit header outside the backend, or with a system
// header for files or processes outside platform/os. The map check of
// scripts/check_architecture_doc.py passes on the repository and fails on a map that places a name in
// a header that does not declare it, names a header that does not exist, or has a hook table row whose
// installer the sources do not name or whose file does not exist.
#include <gtest/gtest.h>

#include <ftw.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

// A fresh folder under TMPDIR (or /tmp), removed with everything in it when the test ends.
struct TempTree {
    std::string path;
    TempTree()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/qincXXXXXX";
        char* made = mkdtemp(&pattern[0]);
        path = made != nullptr ? std::string(made) : std::string();
    }
    ~TempTree()
    {
        if (!path.empty()) nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
    // Writes text to the file at relative, making its folders.
    void Write(const std::string& relative, const std::string& text) const
    {
        for (size_t slash = relative.find('/'); slash != std::string::npos; slash = relative.find('/', slash + 1))
            mkdir((path + "/" + relative.substr(0, slash)).c_str(), 0700);
        std::ofstream(path + "/" + relative) << text;
    }
};

// Exit status of a command (its output is discarded).
int RunCommand(const std::string& command)
{
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Exit status of the include checker run on root.
int RunCheck(const std::string& root)
{
    return RunCommand("bash \"" QUMBRA_SOURCE_DIR "/scripts/check_includes.sh\" \"" + root + "\"");
}

// Exit status of the architecture map checker run on root.
int RunMapCheck(const std::string& root)
{
    return RunCommand("python3 \"" QUMBRA_SOURCE_DIR "/scripts/check_architecture_doc.py\" \"" + root + "\"");
}

// A layered tree that follows the order: each file includes only its own layer or lower ones.
void WriteLayeredTree(const TempTree& tree)
{
    tree.Write("platform/os/files.h", "#pragma once\n#include <cstdio>\n");
    tree.Write("platform/os/files.cpp", "#include <dirent.h>\n#include <sys/stat.h>\n#include <unistd.h>\n");
    tree.Write("platform/ui/ui_types.h", "#pragma once\n#include \"platform/os/files.h\"\n");
    tree.Write("platform/ui/fltk/window.cpp", "#include <FL/Fl.H>\n#include \"platform/ui/ui_types.h\"\n");
    tree.Write("resources/menu_resources.h", "#pragma once\n#include \"platform/ui/ui_types.h\"\n");
    tree.Write("work_model/geometry.h", "#pragma once\n#include \"platform/ui/ui_types.h\"\n");
    tree.Write("machine_setup/machine/rotation.cpp", "#include \"work_model/geometry.h\"\n");
    tree.Write("machine_setup/tools/tool_table.cpp",
               "#include \"machine_setup/settings/token_readers.h\"\n#include \"machine_setup/machine/rotation.h\"\n"
               "#include \"machine_setup/controller/offset_memories.h\"\n");
    // One of the include lines the check allows against machine_setup's sub-folder order.
    tree.Write("machine_setup/settings/work_settings.cpp", "#include \"machine_setup/machine/machine_position.h\"\n");
    tree.Write("nc/gm_codes.cpp", "#include \"machine_setup/machine/rotation.h\"\n#include \"nc/gm_codes.h\"\n");
    tree.Write("view/tool_panel.cpp", "#include \"resources/menu_resources.h\"\n#include \"nc/gm_codes.h\"\n");
    tree.Write("app/main/main.cpp", "#include \"platform/ui/fltk/window.h\"\n#include \"nc/gm_codes.h\"\n");
}

}  // namespace

TEST(IncludeCheck, RepositoryFollowsTheLayers) { EXPECT_EQ(RunCheck(QUMBRA_SOURCE_DIR), 0); }

TEST(IncludeCheck, LayeredTreePassesAndEachFaultFails)
{
    struct Fault {
        const char* file;
        const char* text;
    };
    const Fault faults[] = {
        {"machine_setup/machine/kinematics.cpp", "#include \"nc/interpreter_state.h\"\n"},  // upward
        {"work_model/files/work_files.cpp", "  #  include \"app/shell_services.h\"\n"},     // upward, spaced
        {"resources/dialog_templates.cpp", "#include \"app/menu_commands.h\"\n"},           // upward from resources
        {"machine_setup/settings/token_readers.cpp", "#include \"machine_setup/tools/tool_table.h\"\n"},  // sub-folders
        {"machine_setup/machine/rotation.h", "#include \"machine_setup/controller/offset_memories.h\"\n"},
        {"machine_setup/settings/work_settings.cpp",
         "#include \"machine_setup/tools/tool_table.h\"\n"},  // not excepted
        {"resources/bitmap_resources.cpp", "#include \"view/tool_panel.h\"\n"},
        {"work_model/work_model.cpp", "#include \"resources/menu_resources.h\"\n"},  // resources lie above
        {"nc/reader.cpp", "#include \"platform/ui/fltk/window.h\"\n"},               // backend outside the entry
        {"platform/ui/fltk/frame.cpp", "#include \"view/drawing.h\"\n"},             // backend sees a subsystem
        {"simulation/cut.cpp", "#include <GL/gl.h>\n"},                              // toolkit outside the backend
        {"app/frame.cpp", "#include <FL/Fl_Window.H>\n"},
        {"app/macro_file.cpp", "#include <dirent.h>\n"},  // files reached outside platform/os
        {"platform/ui/fltk/file_dialog.cpp", "#include <sys/stat.h>\n"},
        {"simulation/run.cpp", "#  include <spawn.h>\n"},
    };
    {
        TempTree tree;
        ASSERT_FALSE(tree.path.empty());
        WriteLayeredTree(tree);
        EXPECT_EQ(RunCheck(tree.path), 0);
    }
    for (const Fault& fault : faults) {
        TempTree tree;
        ASSERT_FALSE(tree.path.empty());
        WriteLayeredTree(tree);
        tree.Write(fault.file, fault.text);
        EXPECT_EQ(RunCheck(tree.path), 1) << fault.file << ": " << fault.text;
    }
}

TEST(ArchitectureMapCheck, RepositoryMapMatchesTheHeaders) { EXPECT_EQ(RunMapCheck(QUMBRA_SOURCE_DIR), 0); }

TEST(ArchitectureMapCheck, EachWayOfPlacingANameIsChecked)
{
    // A value in run_flags.h and a hook in shell_services.h; a comment naming g_Other does not declare it.
    const std::string headers[][2] = {
        {"platform/ui/run_flags.h", "#pragma once\nextern RunFlag g_RunMode;  // not g_Other\n"},
        {"platform/ui/shell_services.h", "#pragma once\nextern void (*g_AbortKeyHook)();\nint LoadRunFlag();\n"},
    };
    struct Map {
        const char* text;
        int expected;
    };
    const Map maps[] = {
        {"| `platform/ui/run_flags.h` | the run mode `g_RunMode` |\n", 0},
        {"| `platform/ui/run_flags.h` | `g_RunMode`, `g_Other` |\n", 1},  // value table
        {"| `g_AbortKeyHook` | `platform/ui/shell_services.h` | the frame |\n", 0},
        {"| `g_RunMode` | `platform/ui/shell_services.h` | the frame |\n", 1},  // hook table
        {"| `g_AbortKeyHook` | `platform/ui/shell_services.h` | `g_Frame` of `app/frame.h` |\n", 1},
        {"The flags (`LoadRunFlag` of `platform/ui/shell_services.h`).\n", 0},
        {"The flags `g_RunMode`, `g_Other` (`platform/ui/run_flags.h`).\n", 1},  // in the text
        {"| `platform/ui/missing.h` | `g_RunMode` |\n", 1},                      // no such header
        // The hook table: its installers must be named in the sources, the files its rows name must exist.
        {"\n| Hook | Declared in | Installed by |\n|---|---|---|\n"
         "| `g_AbortKeyHook` | `platform/ui/shell_services.h` | the frame (`InstallAbortKey`, app/frame.cpp) |\n",
         0},
        {"\n| Hook | Declared in | Installed by |\n|---|---|---|\n"
         "| `g_AbortKeyHook` | `platform/ui/shell_services.h` | the frame (`InstallAbortKeys`, app/frame.cpp) |\n",
         1},  // a renamed installer
        {"\n| Hook | Declared in | Installed by |\n|---|---|---|\n"
         "| `g_AbortKeyHook` | `platform/ui/shell_services.h` | the frame (`InstallAbortKey`, app/startup.cpp) |\n",
         1},  // a file that does not exist
    };
    for (const Map& map : maps) {
        TempTree tree;
        ASSERT_FALSE(tree.path.empty());
        for (const auto& header : headers) tree.Write(header[0], header[1]);
        tree.Write("app/frame.cpp", "// InstallAbortKeys is not this function\nvoid InstallAbortKey() {}\n");
        tree.Write("docs/architecture.md", std::string("# Map\n\n| Header | Values |\n|---|---|\n") + map.text);
        EXPECT_EQ(RunMapCheck(tree.path), map.expected) << map.text;
    }
}
