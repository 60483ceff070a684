/*
 * Checks the MultiPageForms sum type: one default-constructed no-form value and four variants,
 * each built from a field struct. forms() gives a sample list that is read by position, so the
 * data rows and the loops below rely on index 0 being the no-form and indexes 1 to 4 being the
 * variants in the order map() takes its handlers. The tests cover the text form, which must leave
 * out the password and phrase, the as* accessors, equality and hashing, copyWith, map and
 * maybeMap, and the provider entry that holds the current form and signals each replacement.
 */
#include "models/multi_page_forms.h"
#include "platform/provider.h"
#include "record_checks.h"
#include "state/multi_page_form_provider.h"
#include "utils/exceptions.h"

#include <QSet>
#include <QSignalSpy>
#include <QTest>

using namespace vandrel;
using vandrel::test::kPhrase;
using vandrel::test::thrownMessage;

namespace {

// Distinct enough to search for in the expected texts, which shows that toString never prints the
// password.
const QString kPassword = QStringLiteral("Hunter2-secret!");

// Builds a fresh list on each call, so equalityIsByVariantAndFields compares two separately built
// lists and not one object with itself; index i is the variant that check(i, ...) and the map
// handlers expect.
QList<MultiPageForms> forms()
{
    return {
        MultiPageForms(),
        UnlockNeedingMnemonic({.username = "ana", .password = kPassword}),
        RegisterStep1({.phone = "+15550100", .email = "ana@example.com"}),
        IncompleteRegister({.phone = "+15550100", .password = kPassword, .mnemonic = kPhrase}),
        Sms2faForm({.phoneNumber = "+15550100", .password = kPassword, .mnemonic = kPhrase}),
    };
}

} // namespace

class MultiPageFormsTest : public QObject {
    Q_OBJECT
private slots:
    void textForms_data()
    {
        QTest::addColumn<int>("sample");
        QTest::addColumn<QString>("text");
        // The sample column is an index into forms(); row 0 is the default value, which prints
        // with no variant name.
        QTest::newRow("no form") << 0 << "MultiPageForms()";
        // Identifiers that were not given print as null, and the password is left out although it
        // was set.
        QTest::newRow("unlock needing mnemonic")
            << 1 << "MultiPageForms.unlockNeedingMnemonic(username: ana, phone: null, email: null)";
        QTest::newRow("register step 1") << 2
                                         << "MultiPageForms.registerStep1(phone: +15550100, email: ana@example.com)";
        // Only the phone shows: the password and mnemonic are set in forms() but must not appear.
        QTest::newRow("incomplete register") << 3 << "MultiPageForms.incompleteRegister(phone: +15550100)";
        QTest::newRow("sms 2fa") << 4 << "MultiPageForms.sms2fa(phoneNumber: +15550100)";
    }
    void textForms()
    {
        QFETCH(int, sample);
        QFETCH(QString, text);
        QCOMPARE(forms()[sample].toString(), text);
        // QCOMPARE has already made the real output equal to text, so searching text for the
        // secrets covers the output.
        QVERIFY(!text.contains(kPassword) && !text.contains(kPhrase));
    }

    void accessorsGiveTheirVariantOnly()
    {
        const QList<MultiPageForms> all = forms();
        const QString unexpected = QStringLiteral("Unexpected form state");
        for (qsizetype i = 0; i < all.size(); ++i) {
            const MultiPageForms& form = all[i];
            // For the matching index, the accessor must return a value that wraps back into an
            // equal MultiPageForms. For every other index, including the no-form at 0, it must
            // throw ArgumentError with the fixed message.
            const auto check = [&](qsizetype variant, auto access) {
                if (i == variant)
                    QCOMPARE(MultiPageForms(access(form)), form);
                else
                    QCOMPARE(thrownMessage<ArgumentError>([&] { access(form); }), unexpected);
            };
            check(1, [](const MultiPageForms& f) { return asUnlockNeedingMnemonic(f); });
            check(2, [](const MultiPageForms& f) { return asRegisterStep1(f); });
            check(3, [](const MultiPageForms& f) { return asIncompleteRegister(f); });
            check(4, [](const MultiPageForms& f) { return asSms2fa(f); });
        }
    }

    void equalityIsByVariantAndFields()
    {
        const QList<MultiPageForms> a = forms();
        const QList<MultiPageForms> b = forms();
        for (qsizetype i = 0; i < a.size(); ++i) {
            // Only the diagonal may compare equal; samples 3 and 4 hold the same phone, password
            // and phrase, so variants compared by fields alone would fail here.
            for (qsizetype j = 0; j < b.size(); ++j) QCOMPARE(a[i] == b[j], i == j);
            QCOMPARE(qHash(a[i]), qHash(b[i]));
        }
        // Five distinct set entries show that no two samples collapse under qHash together with
        // ==.
        QCOMPARE(QSet<MultiPageForms>(a.begin(), a.end()).size(), 5);
    }

    void theFieldThatNamesTheAccountMatters()
    {
        const UnlockNeedingMnemonic byName({.username = "ana", .password = "pw"});
        // The same text in a different identifier field: equality has to tell which field names
        // the account, not only the value.
        const UnlockNeedingMnemonic byPhone({.phone = "ana", .password = "pw"});
        QCOMPARE(byName, UnlockNeedingMnemonic({.username = "ana", .password = "pw"}));
        QVERIFY(!(byName == byPhone));
        QVERIFY(qHash(byName) != qHash(byPhone));
        // An email given as an empty QString differs from no email at all, so whether the optional
        // is present counts.
        QVERIFY(!(UnlockNeedingMnemonic({.email = QString(), .password = "pw"}) ==
                  UnlockNeedingMnemonic({.password = "pw"})));
        QVERIFY(!(byName == UnlockNeedingMnemonic({.username = "ana", .password = "other"})));
        // Different variants with matching field values are still unequal.
        QVERIFY(!(MultiPageForms(Sms2faForm({.phoneNumber = "1", .password = "p", .mnemonic = "m"})) ==
                  MultiPageForms(IncompleteRegister({.phone = "1", .password = "p", .mnemonic = "m"}))));
    }

    void emptyingThePasswordKeepsTheIdentifiers()
    {
        const UnlockNeedingMnemonic form(
            {.username = "ana", .phone = "+1555", .email = "a@b.c", .password = kPassword});
        // An optional that holds a null QString counts as given, so the password becomes empty
        // while the three identifiers stay.
        const UnlockNeedingMnemonic emptied = form.copyWith({.password = QString()});
        QCOMPARE(emptied,
                 UnlockNeedingMnemonic({.username = "ana", .phone = "+1555", .email = "a@b.c", .password = ""}));
        // An empty change set returns a form equal to the original.
        QCOMPARE(form.copyWith({}), form);
    }

    void mapAndMaybeMapFollowTheHandlerOrder()
    {
        QList<int> mapped;
        QStringList maybe;
        for (const MultiPageForms& form : forms()) {
            // map takes one handler per variant, the no-form first; the results 0 to 4 show the
            // dispatch follows the order of forms().
            mapped << form.map([](const NoForm&) { return 0; }, [](const UnlockNeedingMnemonic&) { return 1; },
                               [](const RegisterStep1&) { return 2; }, [](const IncompleteRegister&) { return 3; },
                               [](const Sms2faForm&) { return 4; });
            // maybeMap runs only the handlers named in the struct; every other variant falls
            // through to the last argument.
            maybe << form.maybeMap<QString>({.noForm = [](const NoForm&) { return QString("none"); },
                                             .sms2fa = [](const Sms2faForm& f) { return f.phoneNumber(); }},
                                            [] { return QString("else"); });
        }
        QCOMPARE(mapped, QList<int>({0, 1, 2, 3, 4}));
        // Only the first and last samples have handlers, and the sms 2fa handler reads the phone
        // number from its own form.
        QCOMPARE(maybe, QStringList({"none", "else", "else", "else", "+15550100"}));
    }

    void theEntryStartsWithNoFormAndIsReplacedWhole()
    {
        ProviderContainer container;
        // read returns a reference to the entry held by this container, which starts out as the
        // no-form value.
        auto& entry = container.read(multiPageFormProvider);
        QCOMPARE(entry.value(), MultiPageForms());
        QCOMPARE(thrownMessage<ArgumentError>([&] { asSms2fa(entry.value()); }), "Unexpected form state");

        QSignalSpy changed(&entry, &ChangeNotifier::changed);
        // Setting a whole new form fires changed once; the next read goes through the container
        // again to show that the same entry now holds it.
        entry.set(RegisterStep1({.email = "ana@example.com"}));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(asRegisterStep1(container.read(multiPageFormProvider).value()).email(),
                 std::optional<QString>("ana@example.com"));
        // Going back to the empty form replaces the register step entirely, with nothing merged
        // from it.
        entry.set(MultiPageForms());
        QCOMPARE(container.read(multiPageFormProvider).value(), MultiPageForms());
    }
};

// Makes a core application without a GUI, which the signal spy and the provider need.
QTEST_GUILESS_MAIN(MultiPageFormsTest)
#include "test_multi_page_forms.moc"
