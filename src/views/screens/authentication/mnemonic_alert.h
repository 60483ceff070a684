#pragma once

#include <QString>
#include <QWidget>

namespace vandrel {

class OverlayRoute;

// Shows a recovery phrase once, with a way to copy it: tapping the phrase or COPY puts it on
// the clipboard ("Text Copied!"); COPY also sends "mnemonic_view_clipboard_copy". OK closes.
class MnemonicAlert : public QWidget {
    Q_OBJECT
public:
    MnemonicAlert(const QString& mnemonic, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void copy();
    void closeAlert();

    QString mnemonic_;
};

// Opens the alert over context's window (keyed key when one is given) and gives its route,
// which emits closed() once it has gone. The alert closes when context goes.
OverlayRoute* showMnemonicAlert(QWidget* context, const QString& mnemonic, const QString& key = QString());

} // namespace vandrel
