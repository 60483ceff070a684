#pragma once

// The vault tab: the overview of the private vault and the shared vaults, replaced by the
// matching files while a search term finds any. The overview fades out (200 ms) as results
// come and back in as they go; the results fade in (300 ms) and go at once.

#include "views/screen.h"

class QVariantAnimation;

namespace vandrel {

class FileListView;
class InputField;
class Veil;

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
    QVariantAnimation* overviewFade() const { return overviewFade_; }
    // 1 while the overview is shown whole, 0 once it has faded out.
    qreal overviewOpacity() const;
    QVariantAnimation* resultsFade() const { return resultsFade_; }

private:
    void render();
    void showResults(bool shown);

    QWidget* overview_;
    FileListView* results_;
    Veil* overviewVeil_;
    QVariantAnimation* overviewFade_;
    QVariantAnimation* resultsFade_;
    bool showsResults_ = false;
};

} // namespace vandrel
