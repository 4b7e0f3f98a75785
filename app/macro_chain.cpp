// The macros that run through EXEC, one inside the other: the programs a macro starts learn through
// the environment which macro files run, so that a macro that would start itself is refused.
#include "app/macro_chain.h"

#include <string>

#include "platform/os/files.h"
#include "platform/os/process.h"

namespace {

// The environment variable that carries the macros a process started through EXEC runs under: the
// identities of their files, one a line, the outermost first.
const char kMacroChainVariable[] = "QUMBRA_MACRO_CHAIN";
const int kMacroChainLimit = 16;  // macros started through EXEC nest at most this deep

std::string s_InheritedMacroChain;  // as this process was started with it
int s_InheritedChainRead = 0;
int s_MacroRunsItself = 0;  // 1: the macro to run is one of the chain (it would start itself forever)

}  // namespace

void EnterMacroChain(const char* path)
{
    if (!s_InheritedChainRead) {
        ReadEnvironmentVariable(kMacroChainVariable, &s_InheritedMacroChain);
        s_InheritedChainRead = 1;
    }
    s_MacroRunsItself = 0;
    std::string identity;
    if (path == nullptr || path[0] == '\0' || !GetFileIdentity(path, &identity)) return;
    int depth = 0;
    size_t start = 0;
    while (start < s_InheritedMacroChain.size()) {
        size_t end = s_InheritedMacroChain.find('\n', start);
        if (end == std::string::npos) end = s_InheritedMacroChain.size();
        if (s_InheritedMacroChain.compare(start, end - start, identity) == 0) s_MacroRunsItself = 1;
        ++depth;
        start = end + 1;
    }
    if (depth >= kMacroChainLimit) s_MacroRunsItself = 1;
    if (s_MacroRunsItself) return;
    const std::string chain = s_InheritedMacroChain.empty() ? identity : s_InheritedMacroChain + "\n" + identity;
    SetEnvironmentVariable(kMacroChainVariable, chain.c_str());
}

int IsMacroRunningItself() { return s_MacroRunsItself; }
