/*
 * Tests InputField, a labelled line edit found by its key. The cases are its change callback, its
 * keyboard action on Enter, Tab order, validation messages, and its tap and obscured-text options.
 * The edit helper finds a field's QLineEdit in the window by that key so tests can drive focus and
 * keys on it. Each test builds its widgets on a fresh ScreenFixture, and the focus expectations
 * follow the order the widgets were added.
 */
#include "support/screen_fixture.h"

#include "views/components/buttons/text_button.h"
#include "views/components/inputs/input_field.h"

#include <QLabel>
#include <QLineEdit>

using namespace vandrel;
using namespace vandrel::test;

namespace {
// findChild returns null when no QLineEdit carries the key, and callers dereference the result
// directly, so every key used must exist.
QLineEdit* edit(const ScreenFixture& f, const char* key)
{
    return f.window->findChild<QLineEdit*>(QString::fromLatin1(key));
}
} // namespace

class InputFieldTest : public QObject {
    Q_OBJECT
private slots:
    // The initial value ad is not reported. Typing a gives ada, setText stays silent, and the
    // Backspace after it reports the program's text minus its last character, so later user edits
    // work on programmatic text.
    void changeCallbackHearsTheUsersEditsOnly()
    {
        ScreenFixture f;
        QStringList heard;
        auto* field = f.add(new InputField("Username", [&](const QString& t) { heard.append(t); }, "SignUpUsernameKey",
                                           {.initialValue = "ad"}));
        QTest::keyClicks(field->lineEdit(), "a");
        field->setText("set by the program");
        QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
        QCOMPARE(heard, (QStringList{"ada", "set by the progra"}));
    }

    // Next always moves focus to the following field and also calls the submit callback when there
    // is one; go keeps focus and only submits when a callback exists.
    void enterDoesTheFieldsKeyboardAction_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("withSubmit");
        QTest::addColumn<QString>("focusAfter");
        QTest::addColumn<QStringList>("submitted");
        QTest::newRow("next moves on") << int(TextInputAction::next) << false << "Second" << QStringList{};
        QTest::newRow("next with a submit") << int(TextInputAction::next) << true << "Second" << QStringList{"typed"};
        QTest::newRow("go submits") << int(TextInputAction::go) << true << "First" << QStringList{"typed"};
        QTest::newRow("go without a submit does nothing")
            << int(TextInputAction::go) << false << "First" << QStringList{};
    }
    void enterDoesTheFieldsKeyboardAction()
    {
        QFETCH(int, action);
        QFETCH(bool, withSubmit);
        QFETCH(QString, focusAfter);
        QFETCH(QStringList, submitted);
        ScreenFixture f;
        QStringList got;
        // The action travels through the data table as an int and is cast back to the enum here.
        InputFieldOptions o{.textInputAction = TextInputAction(action)};
        if (withSubmit) o.onFieldSubmitted = [&](const QString& t) { got.append(t); };
        f.add(new InputField("First", {}, "First", o));
        f.add(new InputField("Second", {}, "Second", {}));
        edit(f, "First")->setFocus();
        QTest::keyClicks(edit(f, "First"), "typed");
        QTest::keyClick(edit(f, "First"), Qt::Key_Return);
        // For go the focus stays on First; for next it moves to Second.
        QCOMPARE(f.window->focusWidget()->objectName(), focusAfter);
        QCOMPARE(got, submitted);
    }

    // Enter with "next" lands on the next field, past a button between them; Tab stops on
    // the button, so the keyboard still reaches it; after the last field "next" goes on.
    void nextGoesToTheNextFieldAndTabStopsOnButtons()
    {
        ScreenFixture f;
        f.add(new InputField("First", {}, "First", {.textInputAction = TextInputAction::next}));
        f.add(new TextButton("SHOW", Qt::white, [] {}))->setObjectName("Between");
        f.add(new InputField("Last", {}, "Last", {.textInputAction = TextInputAction::next}));
        f.add(new TextButton("SUBMIT", Qt::white, [] {}))->setObjectName("Submit");
        edit(f, "First")->setFocus();
        QTest::keyClick(edit(f, "First"), Qt::Key_Return);
        QCOMPARE(f.window->focusWidget()->objectName(), QStringLiteral("Last"));
        // Enter in the last field, with no further field, goes on to the Submit button next in
        // focus order.
        QTest::keyClick(edit(f, "Last"), Qt::Key_Return);
        QCOMPARE(f.window->focusWidget()->objectName(), QStringLiteral("Submit"));
        edit(f, "First")->setFocus();
        // Unlike Enter with next, Tab stops on the Between button.
        QTest::keyClick(edit(f, "First"), Qt::Key_Tab);
        QCOMPARE(f.window->focusWidget()->objectName(), QStringLiteral("Between"));
    }

    void tabMovesThroughTheFieldsInOrder()
    {
        ScreenFixture f;
        // Each field's label, key and object name are the same string.
        for (const char* key : {"LoginUserKey", "LoginPasswordKey", "Third"}) f.add(new InputField(key, {}, key, {}));
        edit(f, "LoginUserKey")->setFocus();
        QStringList order;
        // Each Tab goes to whichever widget holds focus at that moment, so the two steps record
        // the focus chain from the first field.
        for (int i = 0; i < 2; ++i) {
            QTest::keyClick(f.window->focusWidget(), Qt::Key_Tab);
            order.append(f.window->focusWidget()->objectName());
        }
        QCOMPARE(order, (QStringList{"LoginPasswordKey", "Third"}));
    }

    void validationShowsOneLineUnderTheField()
    {
        ScreenFixture f;
        // Longer than a 220-pixel field can show on one line, so the shown label must be cut with
        // a trailing ellipsis and fit the field's width while errorText keeps the full message.
        const QString longMessage =
            "Please enter a password of at least eight characters with a digit, a capital and a sign";
        auto* checked =
            f.add(new InputField("Password", {}, "PasswordKey", {.validator = [&](const QString& t) {
                                     return t.isEmpty() ? std::optional<QString>(longMessage) : std::nullopt;
                                 }}));
        checked->setFixedWidth(220);
        f.add(new InputField("Anything", {}, "FreeKey", {}));
        // Fails because the password field is empty; the free field has no validator and adds
        // nothing to the result.
        QVERIFY(!validateForm(f.page()));
        QCOMPARE(checked->errorText(), longMessage);
        // The error label's object name is the field key with Error appended.
        auto* shown = f.window->findChild<QLabel*>("PasswordKeyError");
        QVERIFY(shown->isVisible());
        QVERIFY(shown->text().endsWith(QChar(0x2026)));
        QVERIFY(shown->fontMetrics().horizontalAdvance(shown->text()) <= checked->width());
        QTest::keyClicks(checked->lineEdit(), "s3cret!");
        QVERIFY(!checked->errorText());  // an edit re-checks a field that showed a message
        QVERIFY(validateForm(f.page())); // a field without a validator never blocks its form
    }

    void tapCallsOnTapAndObscuredTextIsHidden()
    {
        ScreenFixture f;
        int taps = 0;
        auto* field =
            f.add(new InputField("Password", {}, "LoginPasswordKey", {.obscureText = true, .onTap = [&] { ++taps; }}));
        // One click on the line edit calls onTap once; obscureText shows as QLineEdit's Password
        // echo mode.
        QTest::mouseClick(field->lineEdit(), Qt::LeftButton);
        QCOMPARE(taps, 1);
        QCOMPARE(field->lineEdit()->echoMode(), QLineEdit::Password);
    }
};

QTEST_MAIN(InputFieldTest)
#include "test_input_field.moc"
