#include "utils/substring_finder.h"

namespace vandrel {

namespace {

// From this length on, the matcher's skips (as long as the term) beat a vectorised scan for
// the term's first letter; below it the scan wins, most of all on paths and cids, which hold
// each letter only a few times (measured by bench/bench_vault_lists).
constexpr qsizetype kSkipFromLength = 8;

} // namespace

SubstringFinder::SubstringFinder(QString term) : term_(std::move(term)), matcher_(term_) {}

bool SubstringFinder::isIn(QStringView text) const
{
    if (term_.isEmpty()) return true;
    if (term_.size() >= kSkipFromLength) return matcher_.indexIn(text) >= 0;
    const QChar first = term_.front();
    const qsizetype lastStart = text.size() - term_.size();
    for (qsizetype at = text.indexOf(first); at >= 0 && at <= lastStart; at = text.indexOf(first, at + 1))
        if (text.sliced(at, term_.size()) == term_) return true;
    return false;
}

} // namespace vandrel
