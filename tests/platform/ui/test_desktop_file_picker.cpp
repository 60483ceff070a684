// The desktop file chooser, driven as a user would: choose files and accept, or cancel.
#include "platform/ui/desktop_file_picker.h"

#include "platform/ui/theme.h"
#include "support/await_task.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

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

    // The width a cell of the list needs to show its text and icon without eliding them.
    static int widthToShow(const QTreeView& tree, const QModelIndex& cell)
    {
        QStyleOptionViewItem option;
        option.initFrom(tree.viewport());
        option.widget = &tree;
        const int icon = tree.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &tree);
        option.decorationSize = tree.iconSize().isValid() ? tree.iconSize() : QSize(icon, icon);
        return tree.itemDelegateForIndex(cell)->sizeHint(option, cell).width();
    }

private slots:
    // The dialog in the client's look, whose type and spacing decide what fits.
    void initTestCase() { theme::applyTheme(*qApp); }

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

    // The dialog opens inside the window it belongs to, at a size that shows every column of
    // the detailed list, and each column is wide enough for what it shows once the folder is read.
    void theDialogShowsEveryColumnInFull_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("900x700") << QSize(900, 700);
        QTest::newRow("1400x900") << QSize(1400, 900);
    }
    void theDialogShowsEveryColumnInFull()
    {
#ifdef Q_OS_WIN
        QSKIP("on Windows the client shows the system's own file dialog, which sizes itself");
#endif
        QFETCH(QSize, window);
        QWidget owner;
        owner.resize(window);
        owner.show();
        QApplication::setActiveWindow(&owner);
        QVERIFY(QTest::qWaitForWindowActive(&owner));
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("annual report 2026.pdf")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        bool looked = false;
        pickWith([&](QFileDialog& dialog) {
            dialog.setDirectory(dir.path());
            QVERIFY(dialog.width() <= window.width() && dialog.height() <= window.height());
            auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
            QVERIFY(tree && tree->isVisible());
            QHeaderView* header = tree->header();
            QCOMPARE(header->count(), 4); // Name, Size, Type, Date Modified
            const auto* places = dialog.findChild<QAbstractItemView*>(QStringLiteral("sidebar"));
            QVERIFY(places && places->isVisible());
            QVERIFY2(places->viewport()->width() >= places->sizeHintForColumn(0),
                     qPrintable(
                         QStringLiteral("%1 < %2").arg(places->viewport()->width()).arg(places->sizeHintForColumn(0))));
            QTRY_COMPARE(tree->model()->rowCount(tree->rootIndex()), 1);
            for (int i = 0; i < header->count(); ++i) {
                const QString column = header->model()->headerData(i, Qt::Horizontal).toString();
                const QModelIndex cell = tree->model()->index(0, i, tree->rootIndex());
                QTRY_VERIFY2(header->sectionSize(i) >= widthToShow(*tree, cell), qPrintable(column));
                QVERIFY2(header->sectionViewportPosition(i) + header->sectionSize(i) <= tree->viewport()->width(),
                         qPrintable(column));
            }
            looked = true;
            dialog.reject();
        });
        QVERIFY(looked);
    }

    void cancellingGivesNothing()
    {
        QCOMPARE(pickWith([](QFileDialog& dialog) { dialog.reject(); }), std::optional<PickedPaths>());
    }
};

QTEST_MAIN(TestDesktopFilePicker)
#include "test_desktop_file_picker.moc"
