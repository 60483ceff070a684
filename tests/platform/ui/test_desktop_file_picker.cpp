// The desktop file chooser, driven as a user would: choose files and accept, or cancel.
#include "platform/ui/desktop_file_picker.h"

#include "support/await_task.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace vandrel;

class TestDesktopFilePicker : public QObject {
    Q_OBJECT

    static QFileDialog* openDialog()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QLatin1String("FilePickerDialog") && widget->isVisible())
                return qobject_cast<QFileDialog*>(widget);
        return nullptr;
    }

    // Runs the chooser while `user` answers its dialog once it shows.
    static std::optional<PickedPaths> pickWith(std::function<void(QFileDialog&)> user)
    {
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (QFileDialog* dialog = openDialog()) {
                poll.stop();
                user(*dialog);
                // A dialog the user's steps left open fails the test instead of hanging it.
                QTimer::singleShot(5000, dialog, [dialog] { dialog->reject(); });
            }
        });
        poll.start(10);
        DesktopFilePicker picker;
        return test::awaitTask(picker.pickFiles());
    }

private slots:
    void choosingFilesGivesTheirPaths()
    {
        QTemporaryDir dir;
        QStringList paths{dir.filePath(QStringLiteral("a.txt")), dir.filePath(QStringLiteral("b c.pdf"))};
        for (const QString& path : paths) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const auto picked = pickWith([&](QFileDialog& dialog) {
            QCOMPARE(dialog.fileMode(), QFileDialog::ExistingFiles);
            dialog.setDirectory(dir.path());
            auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            QVERIFY(name && buttons);
            name->setText(QStringLiteral("\"a.txt\" \"b c.pdf\""));
            QTest::mouseClick(buttons->button(QDialogButtonBox::Open), Qt::LeftButton);
        });
        QVERIFY(picked);
        QStringList chosen;
        for (const auto& path : *picked) chosen << path.value_or(QString());
        chosen.sort();
        QCOMPARE(chosen, paths);
    }

    void cancellingGivesNothing()
    {
        QCOMPARE(pickWith([](QFileDialog& dialog) { dialog.reject(); }), std::optional<PickedPaths>());
    }
};

QTEST_MAIN(TestDesktopFilePicker)
#include "test_desktop_file_picker.moc"
