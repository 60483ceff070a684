/*
 * Tests PhoneNumberInput, which joins a country selector and a digit field into one phone number
 * reported with its ISO code and dial code. The Phone helper builds the input with lambdas that
 * record taps, reported numbers, submitted text and validated text, and each test inspects those
 * lists after driving keys and clicks. The cases cover grouping as digits are typed, starting from
 * a given number, and the cursor after regrouping. They also cover keyboard paths into and out of
 * the country sheet, choosing and searching countries, and the country table itself.
 */
#include "support/screen_fixture.h"

#include "views/components/buttons/text_button.h"
#include "views/components/inputs/phone_number_input.h"

#include <QLineEdit>
#include <QListWidget>

using namespace vandrel;
using namespace vandrel::test;

namespace {
// Fields are, in order, the number, the ISO code and the dial code: here no number, the US and +1.
const PhoneNumber kStart{std::nullopt, "US", "+1"};

struct Phone {
    // The lambdas capture this, so a Phone must stay where it was built. The validator records its
    // text and returns no message, so validation never fails here.
    explicit Phone(ScreenFixture& f, PhoneNumber start = kStart)
        : input(f.add(new PhoneNumberInput(
              start, [this] { ++taps; }, [this](const PhoneNumber& n) { reported.append(n); },
              [this](const QString& t) { submitted.append(t); }, "SignUpPhoneKey", "Phone",
              [this](const QString& t) {
                  validated.append(t);
                  return std::optional<QString>();
              })))
    {}
    QLineEdit* edit() const { return input->field()->lineEdit(); }

    PhoneNumberInput* input;
    QList<PhoneNumber> reported;
    QStringList submitted;
    QStringList validated;
    int taps = 0;
};
} // namespace

class PhoneNumberInputTest : public QObject {
    Q_OBJECT
private slots:
    // Typed characters are reduced to digits and regrouped by country. US digits show as (201)
    // 555-0123 and report +12015550123. GB keeps its trunk zero on screen but drops it after +44
    // in the reported number, and letters give empty text and an empty number.
    void reportsTheDialCodeAndTheDigitsAsOneNumber_data()
    {
        QTest::addColumn<QString>("iso");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("number");
        QTest::newRow("US") << "US"
                            << "2015550123"
                            << "(201) 555-0123"
                            << "+12015550123";
        QTest::newRow("US with punctuation typed") << "US"
                                                   << "201-555 0123"
                                                   << "(201) 555-0123"
                                                   << "+12015550123";
        QTest::newRow("GB drops the trunk zero") << "GB"
                                                 << "07911123456"
                                                 << "07911 123456"
                                                 << "+447911123456";
        QTest::newRow("letters are no digits") << "US"
                                               << "abc"
                                               << ""
                                               << "";
    }
    void reportsTheDialCodeAndTheDigitsAsOneNumber()
    {
        QFETCH(QString, iso);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, number);
        ScreenFixture f;
        // Starts with no number and no dial code; the reported dial code must still match the
        // country table's.
        Phone p(f, {std::nullopt, iso, {}});
        QTest::keyClicks(p.edit(), typed);
        QCOMPARE(p.edit()->text(), shown);
        QVERIFY(!p.reported.isEmpty());
        QCOMPARE(p.reported.last().phoneNumber, std::optional<QString>(number));
        QCOMPARE(p.reported.last().isoCode, iso);
        QCOMPARE(p.reported.last().dialCode, phoneCountry(iso)->dialCode);
    }

    // A number it starts with is shown as if typed (a trunk prefix included), and an edit of
    // it gives the same number back.
    void startsFromTheGivenNumberWithoutReporting_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("iso");
        QTest::addColumn<QString>("dial");
        QTest::addColumn<QString>("shown");
        QTest::newRow("US") << "+12015550123"
                            << "US"
                            << "+1"
                            << "(201) 555-0123";
        QTest::newRow("GB") << "+447911123456"
                            << "GB"
                            << "+44"
                            << "07911 123456";
    }
    // Deleting the last digit and typing it again must report exactly the start number: for GB
    // 07911 123456 comes back as +447911123456 with the trunk zero dropped.
    void startsFromTheGivenNumberWithoutReporting()
    {
        QFETCH(QString, number);
        QFETCH(QString, iso);
        QFETCH(QString, dial);
        QFETCH(QString, shown);
        ScreenFixture f;
        Phone p(f, {number, iso, dial});
        QCOMPARE(p.edit()->text(), shown);
        // The country button's text begins with the dial code followed by a space.
        QVERIFY(p.input->countryButton()->text().startsWith(dial + ' '));
        // Starting from a number reports nothing; only edits do.
        QVERIFY(p.reported.isEmpty());
        QTest::keyClick(p.edit(), Qt::Key_End);
        QTest::keyClick(p.edit(), Qt::Key_Backspace);
        QTest::keyClicks(p.edit(), number.right(1));
        QCOMPARE(p.reported.last().phoneNumber, std::optional<QString>(number));
    }

    void submitAndValidatorGetTheTypedText()
    {
        ScreenFixture f;
        Phone p(f);
        QTest::keyClicks(p.edit(), "2015550123");
        QTest::keyClick(p.edit(), Qt::Key_Return);
        // Submit and validator both get the displayed, grouped text, not the reported
        // international number.
        QCOMPARE(p.submitted, QStringList{"(201) 555-0123"});
        p.input->field()->validate();
        QCOMPARE(p.validated, QStringList{"(201) 555-0123"});
        QTest::mouseClick(p.edit(), Qt::LeftButton);
        QCOMPARE(p.taps, 1);
    }

    void theCursorStaysBehindItsDigitWhenRegrouped()
    {
        ScreenFixture f;
        Phone p(f);
        QTest::keyClicks(p.edit(), "2015550123");
        // Position 1 lies between ( and 2 in (201) 555-0123. A 9 typed there makes 92015550123,
        // reported as +192015550123, and after regrouping exactly one digit, the 9, lies left of
        // the cursor.
        p.edit()->setCursorPosition(1); // after "(" -> before the first digit
        QTest::keyClicks(p.edit(), "9");
        QCOMPARE(p.reported.last().phoneNumber, std::optional<QString>("+192015550123"));
        const QString shown = p.edit()->text();
        QCOMPARE(shown.left(p.edit()->cursorPosition()).count(QRegularExpression("\\d")), 1);
    }

    // The field before the phone number moves on to its digits; Tab visits the country
    // selector on the way, and Escape in the country sheet's search closes the sheet.
    void keyboardThroughThePhoneNumber()
    {
        ScreenFixture f;
        auto* before = f.add(new InputField("Email", {}, "SignUpEmailKey", {.textInputAction = TextInputAction::next}));
        Phone p(f);
        before->lineEdit()->setFocus();
        QTest::keyClick(before->lineEdit(), Qt::Key_Return);
        // Enter with next from the email field skips the country button and lands on the digits.
        QCOMPARE(f.window->focusWidget(), p.edit());
        before->lineEdit()->setFocus();
        QTest::keyClick(before->lineEdit(), Qt::Key_Tab);
        QCOMPARE(f.window->focusWidget(), p.input->countryButton());
        // Return on the country button opens the sheet, whose search field takes focus only once
        // shown, hence QTRY_VERIFY.
        QTest::keyClick(p.input->countryButton(), Qt::Key_Return);
        auto* search = f.window->findChild<QLineEdit*>("CountrySearchKey");
        QTRY_VERIFY(search && search->hasFocus());
        QTest::keyClick(search, Qt::Key_Escape);
        // Escape closes the sheet at once, leaving no route, and focus then returns to the country
        // button.
        QVERIFY(f.host->routes().isEmpty());
        QTRY_COMPARE(f.window->focusWidget(), p.input->countryButton());
        QTest::keyClick(p.input->countryButton(), Qt::Key_Tab);
        // Tab from the country button goes on to the digit field.
        QCOMPARE(f.window->focusWidget(), p.edit());
    }

    // Typing the number right after one Tab from the field before it: the digits land in the
    // number, not on the country selector.
    void digitsTypedOnTheCountrySelectorGoToTheNumber()
    {
        ScreenFixture f;
        auto* before = f.add(new InputField("Email", {}, "SignUpEmailKey", {.textInputAction = TextInputAction::next}));
        Phone p(f);
        before->lineEdit()->setFocus();
        QTest::keyClick(before->lineEdit(), Qt::Key_Tab);
        QCOMPARE(f.window->focusWidget(), p.input->countryButton());
        // Every key is sent to the country button, yet the full number is reported and focus ends
        // in the edit, so none of the ten digits is lost on the way.
        QTest::keyClicks(f.window->focusWidget(), "2015550123");
        QCOMPARE(f.window->focusWidget(), p.edit());
        QCOMPARE(p.reported.last().phoneNumber, std::optional<QString>("+12015550123"));
        // The country stays the US, and no sheet opens.
        QCOMPARE(p.input->countryButton()->text().left(2), QStringLiteral("+1"));
        QVERIFY(f.host->routes().isEmpty()); // no country sheet opened on the way
    }

    void choosingACountryFromTheSheet()
    {
        ScreenFixture f;
        Phone p(f);
        // Digits are typed under the US first; choosing GB then reports the same digits under +44.
        QTest::keyClicks(p.edit(), "7911123456");
        QTest::mouseClick(p.input->countryButton(), Qt::LeftButton);
        QVERIFY(f.window->findChild<QWidget*>("CountryPickerSheet"));
        auto* search = f.window->findChild<QLineEdit*>("CountrySearchKey");
        QTRY_VERIFY(search->hasFocus());
        // Search by name; Return picks the match and closes the sheet.
        QTest::keyClicks(search, "united kingdom");
        QTest::keyClick(search, Qt::Key_Return);
        QVERIFY(f.host->routes().isEmpty());
        QCOMPARE(p.reported.last().isoCode, QStringLiteral("GB"));
        QCOMPARE(p.reported.last().phoneNumber, std::optional<QString>("+447911123456"));
        QVERIFY(p.input->countryButton()->text().startsWith("+44"));
        // The country button's name is the input's key with Country appended.
        QCOMPARE(p.input->countryButton()->objectName(), QStringLiteral("SignUpPhoneKeyCountry"));
    }

    void searchFindsCountriesByDialCode()
    {
        ScreenFixture f;
        Phone p(f);
        // chooseCountry opens the sheet without a click.
        p.input->chooseCountry();
        auto* list = f.window->findChild<QListWidget*>("CountryListKey");
        QTest::keyClicks(f.window->findChild<QLineEdit*>("CountrySearchKey"), "+358");
        QStringList shown;
        for (int i = 0; i < list->count(); ++i)
            if (!list->item(i)->isHidden()) shown.append(list->item(i)->data(Qt::UserRole).toString());
        QVERIFY(shown.contains("FI"));
        QVERIFY(!shown.contains("US"));
    }

    void countriesCarryTheirDialCodes()
    {
        QCOMPARE(phoneCountry("US")->dialCode, QStringLiteral("+1"));
        QCOMPARE(phoneCountry("GB")->name, QStringLiteral("United Kingdom"));
        QCOMPARE(phoneCountry("DE")->dialCode, QStringLiteral("+49"));
        // An unknown code such as ZZ gives a result that tests false.
        QVERIFY(!phoneCountry("ZZ"));
        QVERIFY(phoneCountries().size() > 200);
    }
};

QTEST_MAIN(PhoneNumberInputTest)
#include "test_phone_number_input.moc"
