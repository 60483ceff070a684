#pragma once

// The search of the vault tab: the term and the files it finds. Both outlive the screen.

#include "models/ipfs_file.h"
#include "platform/provider.h"
#include "state/ipfs_file_notifier.h"

#include <QList>
#include <QString>

namespace vandrel {

inline const StateProvider<QString> searchTermProvider{[](Reader) { return QString(); }};

// The files whose path (or, once stored, cid) holds the term, case-sensitively; none for the
// empty term nor while the list holds an error. Computed anew when the term or the list
// changes, so that a file deleted or renamed meanwhile never stays behind as a ghost that
// leads nowhere.
inline const DerivedProvider<QList<IpfsFile>> searchResultsProvider{[](Watch& watch) {
    const QString term = watch(searchTermProvider).value();
    const IpfsFileNotifier& files = watch(ipfsFileProvider);
    // A list that failed to load rethrows its error to any search, and the search page reads
    // these results from a queued callback where nothing could catch it: no results instead,
    // so the overview stays up until the list recovers.
    if (files.state().hasError()) return QList<IpfsFile>();
    return files.searchForFiles(term);
}};

} // namespace vandrel
