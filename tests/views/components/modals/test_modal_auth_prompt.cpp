/*
 * Checks the sign-up prompt sheet that showModalAuthPrompt opens over a fixture page: the fixed
 * title and storage line around whatever body it is given, its bottom placement, and what each of
 * its three buttons, Escape, a tap outside and Enter do. Each test builds its own ScreenFixture.
 * Where a tap could lead somewhere, a RecordingNavigator is added on the window, and its visited
 * list holds the routes pushed. The outcome is read from the host's route list and from that
 * visited list.
 */
#include "support/screen_fixture.h"

#include "views/components/modals/modal_auth_prompt.h"

#include <QAbstractButton>
#include <QLabel>

using namespace vandrel;
using namespace vandrel::test;

class ModalAuthPromptTest : public QObject {
    Q_OBJECT
private slots:
    void showsTheFixedTextsAroundTheBody()
    {
        ScreenFixture f;
        showModalAuthPrompt(f.page(), "Register to store and share files.");
        QWidget* sheet = f.window->findChild<QWidget*>("RegisterModal");
        QVERIFY(sheet && sheet->isVisible());
        QCOMPARE(sheet->findChild<QLabel*>("RegisterModalTitle")->text(), QStringLiteral("Create a Free \nAccount"));
        QCOMPARE(sheet->findChild<QLabel*>("RegisterModalBody")->text(),
                 QStringLiteral("Register to store and share files."));
        QStringList texts;
        for (auto* l : sheet->findChildren<QLabel*>()) texts.append(l->text());
        QVERIFY(texts.contains("Up to 1GB of storage free"));
        // The prompt is stacked as a bottom sheet, not as a centred dialog.
        QCOMPARE(f.host->top()->placement(), OverlayRoute::Placement::bottom);
    }

    void buttonsWorkWhateverTheBody_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("visited");
        for (const QString body : {"Register to save your files to your account.",
                                   "Modify your profile. Unlock up to 1 GB of free secure storage."}) {
            // Row names take the body's first 12 characters, "Register to " and "Modify your ", so
            // the six rows get distinct names.
            QTest::addRow("close, %s", qPrintable(body.left(12))) << body << "CloseModalKey" << QStringList{};
            QTest::addRow("login, %s", qPrintable(body.left(12))) << body << "LoginKey" << QStringList{"/login"};
            QTest::addRow("register, %s", qPrintable(body.left(12)))
                << body << "CreateAccountKey" << QStringList{"/register"};
        }
    }
    void buttonsWorkWhateverTheBody()
    {
        QFETCH(QString, body);
        QFETCH(QString, key);
        QFETCH(QStringList, visited);
        ScreenFixture f;
        auto* navigator = new RecordingNavigator(f.window.get());
        showModalAuthPrompt(f.page(), body);
        auto* button = f.window->findChild<QAbstractButton*>(key);
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        // The sheet's route has left the host as soon as the click returns. Only close leaves the
        // visited list empty.
        QVERIFY(f.host->routes().isEmpty());
        QCOMPARE(navigator->visited, visited);
        // The route list empties at once, but the sheet's widget is only expected to be gone from
        // the window after pending events have run.
        settle();
        QVERIFY(!f.window->findChild<QWidget*>("RegisterModal"));
    }

    void escapeAndATapOutsideCloseTheSheet_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("escape") << true;
        QTest::newRow("tap outside") << false;
    }
    void escapeAndATapOutsideCloseTheSheet()
    {
        QFETCH(bool, escape);
        ScreenFixture f;
        auto* navigator = new RecordingNavigator(f.window.get());
        showModalAuthPrompt(f.page(), "Register to store and share files.");
        if (escape)
            QTest::keyClick(f.window->focusWidget(), Qt::Key_Escape);
        else
            QTest::mouseClick(f.host->top(), Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(f.host->routes().isEmpty());
        QVERIFY(navigator->visited.isEmpty());
    }

    void enterOnTheOpenSheetRegisters()
    {
        ScreenFixture f;
        auto* navigator = new RecordingNavigator(f.window.get());
        showModalAuthPrompt(f.page(), "Register to store and share files.");
        // The create-account button holds the focus as the sheet opens, so a Return sent to the
        // focus widget is taken by that button.
        QCOMPARE(f.window->focusWidget()->objectName(), QStringLiteral("CreateAccountKey"));
        QTest::keyClick(f.window->focusWidget(), Qt::Key_Return);
        QCOMPARE(navigator->visited, QStringList{"/register"});
    }
};

QTEST_MAIN(ModalAuthPromptTest)
#include "test_modal_auth_prompt.moc"
