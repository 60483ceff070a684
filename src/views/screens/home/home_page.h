#pragma once

// The first tab: the vault's files under a strip of cards, further pages loaded at the end of
// the list, a pull (or F5, Ctrl+R) to refresh; the welcome panel while the vault is empty.

#include "views/screen.h"

class QLabel;
class QScrollArea;
class QStackedLayout;

namespace vandrel {

class EmptyHome;
class FileListView;
class Spinner;

class HomePage : public Screen {
    Q_OBJECT
public:
    static inline const QString kKey = QStringLiteral("HomePageKey");

    explicit HomePage(Reader read, QWidget* parent = nullptr);

    FileListView* list() const { return list_; }
    QScrollArea* scrollArea() const { return scroll_; }
    bool isLoadingMore() const { return loadingMore_; }
    bool isRefreshing() const { return refreshing_; }
    // Asks for the next page of uploads, as a pull does (nothing comes of it in the pause after
    // an empty page); the indicator shows until it ends.
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render();
    void reachedScrollEnd(int value);
    QWidget* buildList();

    QStackedLayout* pages_;
    QWidget* spinnerPage_;
    QLabel* error_;
    EmptyHome* empty_;
    QWidget* listPage_;
    QScrollArea* scroll_;
    FileListView* list_;
    QWidget* noInternetCard_;
    QWidget* accountCard_;
    Spinner* moreSpinner_;
    Spinner* refreshSpinner_;
    bool loadingMore_ = false;
    bool refreshing_ = false;
    // Where a drag that may become a pull began, while it goes on.
    std::optional<QPointF> pullFrom_;
};

} // namespace vandrel
