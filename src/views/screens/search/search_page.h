#pragma once

// The vault tab: the overview of the private vault and the shared vaults, replaced by the
// matching files while a search term finds any.

#include "views/screen.h"

namespace vandrel {

class FileListView;
class InputField;

// The search field and its clear button; a new bar starts empty.
class SearchBar : public QWidget {
    Q_OBJECT
public:
    explicit SearchBar(Reader read, QWidget* parent = nullptr);
    InputField* field() const { return field_; }

private:
    InputField* field_;
};

class SearchPage : public Screen {
    Q_OBJECT
public:
    static inline const QString kKey = QStringLiteral("SearchPageKey");

    explicit SearchPage(Reader read, QWidget* parent = nullptr);

    QWidget* overview() const { return overview_; }
    FileListView* results() const { return results_; }

private:
    void render();

    QWidget* overview_;
    FileListView* results_;
};

} // namespace vandrel
