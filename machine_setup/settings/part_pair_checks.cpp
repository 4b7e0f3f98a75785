// The part-pair check settings and the questions asked of them by part and by target. Their start
// values are written by the display settings' reset; reading their keys belongs to the display settings.
#include "machine_setup/settings/part_pair_checks.h"

int g_CheckToolVice, g_CheckToolTable2, g_CheckToolTable1, g_CheckToolTable, g_CheckToolBasic;
int g_CheckArborVice, g_CheckArborTable2, g_CheckArborTable1, g_CheckArborTable, g_CheckArborBasic;
int g_CheckHead2Work, g_CheckHead2Vice, g_CheckHead2Table, g_CheckHead2Basic;
int g_CheckHead1Work, g_CheckHead1Vice, g_CheckHead1Table1, g_CheckHead1Table, g_CheckHead1Basic;
int g_CheckHeadWork, g_CheckHeadVice, g_CheckHeadTable2, g_CheckHeadTable1, g_CheckHeadTable;
int g_CheckHeadBasic;

namespace {

constexpr bool SameText(const char* a, const char* b, int length)
{
    for (int i = 0; i < length; ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

constexpr int TextLength(const char* text)
{
    int n = 0;
    while (text[n] != '\0') ++n;
    return n;
}

// Each key is its part, "-", its target and " CHECK"; no pair is checked twice; each part's rows stand
// together and its alarms rise with its rows.
constexpr bool RowsAgreeWithTheirPairs()
{
    for (int i = 0; i < PART_PAIR_CHECK_COUNT; ++i) {
        const PartPairCheck& c = kPartPairChecks[i];
        const char* part = kPairParts[c.part].name;
        const char* target = FindPairTarget(c.target).name;
        const int p = TextLength(part), t = TextLength(target);
        if (TextLength(c.key) != p + 1 + t + 6 || !SameText(c.key, part, p) || c.key[p] != '-' ||
            !SameText(c.key + p + 1, target, t) || !SameText(c.key + p + 1 + t, " CHECK", 6))
            return false;
        if (FindPairTarget(c.target).target != c.target || FindPartPairCheck(c.part, c.target) != i) return false;
        if (i > 0 && kPartPairChecks[i - 1].alarm >= c.alarm) return false;
        for (int k = 0; k + 1 < i; ++k) {
            if (kPartPairChecks[k].part == c.part && kPartPairChecks[k + 1].part != c.part) return false;
        }
    }
    return true;
}
static_assert(RowsAgreeWithTheirPairs(), "a part-pair row disagrees with its part and target");

}  // namespace

int IsPairPartOn(int part)
{
    for (int k = 0; k < kPairPartRows.counts[part]; ++k) {
        if (*kPartPairChecks[kPairPartRows.rows[part][k]].setting > 0) return 1;
    }
    return 0;
}

int IsPairTargetOn(int target)
{
    for (const PartPairCheck& c : kPartPairChecks) {
        if (c.target == target && *c.setting > 0) return 1;
    }
    return 0;
}
