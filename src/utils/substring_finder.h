#pragma once

// One term looked for in many texts, as QStringView::contains would (case-sensitively), but
// faster over a list: the work that depends on the term only is done once.
//
//     const SubstringFinder finder(term);
//     for (const QString& path : paths) if (finder.isIn(path)) ...

#include <QString>
#include <QStringMatcher>

namespace vandrel {

class SubstringFinder {
public:
    explicit SubstringFinder(QString term);

    // Whether the term occurs in the text; the empty term occurs in every text.
    bool isIn(QStringView text) const;

private:
    QString term_;
    QStringMatcher matcher_;
};

} // namespace vandrel
